/*
 * The distance to Target, measured each frame, chooses between standing to fire and walking, and
 * both branches drive the same agent and robot clips. Walking is steered from two places: a pair
 * of timed routines that start each other in turn, and headForNextWaypoint, which sets the
 * destination every frame while a target exists out of range. The routines therefore set the
 * course alone only when there is no target. Coming within range stops them, and onUpdate does not
 * start them again.
 */
#include "enemies/EnemyContoller.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/cutscene/SignalReceiver.h"
#include "platform/weapon/Weapon.h"
#include "player/PlayerController.h"

namespace {
// Each leg lasts this long whether or not the waypoint was reached, so a full round takes 14 s.
constexpr float backAndForthSeconds = 7.f;
constexpr float waypointReach = 10.f;
constexpr size_t stoneChildren = 3;
} // namespace

void EnemyContoller::onStart() {
    // Read once: Target stays the object that was active at this moment. Without a controller, a
    // Target set beforehand is kept.
    if (PlayerController::instance) Target = PlayerController::instance->ActiveGameObject();
    if (!Target)
        engine::Log::warning("EnemyContoller on \"" + gameObject().path() +
                             "\": no hero (PlayerController) in the scene; it walks its waypoints only");
    agent = getComponent<engine::NavMeshAgent>();
    startRoutine(ChangeEnemyPos(), "ChangeEnemyPos");
    fillPlayersFromStone();
}

void EnemyContoller::fillPlayersFromStone() {
    // Nothing reads Players afterwards: a scene without the "Stone" holder simply leaves it as given.
    engine::GameObject* stone = world().findWithTag("Stone");
    if (!stone) return;
    // Only grows the list: a longer one keeps its tail. With two children under the holder and an
    // empty list, the third entry stays null.
    if (Players.size() < stoneChildren) Players.resize(stoneChildren);
    for (size_t i = 0; i < stoneChildren && i < stone->childCount(); ++i)
        Players[i] = stone->child(i);
}

void EnemyContoller::stopRoutines() {
    // The flag is only true to the facts if every routine of this class calls started() first; a
    // new one that did not would be left running here.
    if (routinesStopped) return;
    stopAllRoutines();
    routinesStopped = true;
}

void EnemyContoller::onUpdate() {
    if (!Target) return;
    const float d = glm::distance(Target->transform().position(), transform().position());
    // A hero exactly at lookRadius counts as within it. Both branches below use the agent, so the
    // object needs a NavMeshAgent once there is a target.
    if (d <= lookRadius) {
        faceTarget();
        stopRoutines();
        agent->isStopped = true;
        // This starts the clip only; the gun's fire request is left to enemyfireTrue and
        // enemyfireFalse.
        playOnRobot("fire");
    } else {
        agent->isStopped = false;
        // Repeated every frame out of range, so a request left on when the firing clip gave way to
        // the walking one does not persist.
        enemyfireFalse();
        // What the waypoint routine does in the frame it starts, without starting one every frame:
        // after its first frame it has nothing left to do.
        engine::World::guard(*this, "NewWayPointSystem", [this] { headForNextWaypoint(); });
        playOnRobot("walkforward");
    }
}

void EnemyContoller::faceTarget() {
    const engine::Vec3 target = Target->transform().position();
    transform().lookAt(target);
    // The gun turns after the body: if it hangs beneath the body, turning the body later would
    // swing it off its aim.
    EnemyWeapon->transform().lookAt(target);
}

void EnemyContoller::playOnRobot(const char* clip) {
    engine::GameObject& body = *robot;
    engine::ClipAnimation* clips = robotClips_.get();
    // Looked for again when the robot is another object, or its clips are gone.
    if (!clips || &clips->gameObject() != &body)
        robotClips_ = clips = body.getComponent<engine::ClipAnimation>();
    // A robot without clips plays nothing, and the search is repeated at each call because the
    // cached reference stays empty.
    if (clips) clips->play(clip);
}

void EnemyContoller::headFor(const engine::Ref<engine::GameObject>& waypoint) {
    agent->setDestination(waypoint->transform().position());
}

void EnemyContoller::headForNextWaypoint() {
    const engine::Ref<engine::GameObject>& next = waypoint1 ? walkPoint1 : walkPoint2;
    const float d = glm::distance(transform().position(), next->transform().position());
    headFor(next);
    // The distance was taken against the current waypoint, so the flip counts from the next call:
    // at 9.5 from walkPoint1 this call still heads there and the next one heads for walkPoint2.
    // The waypoints need to lie well apart, since a robot within reach of both would change course
    // at every call.
    if (d < waypointReach) waypoint1 = !waypoint1;
}

engine::Routine EnemyContoller::NewWayPointSystem() {
    started(); // runs as the routine starts, however it was started
    headForNextWaypoint();
    // Besides yielding once, the co_await is what makes this function a coroutine that can return
    // a Routine.
    co_await engine::waitSeconds(0.f);
}

engine::Routine EnemyContoller::ChangeEnemyPos() {
    started(); // runs as the routine starts, however it was started
    headFor(walkPoint2);
    co_await engine::waitSeconds(backAndForthSeconds);
    // Hands over to the other leg instead of looping, so the pair alternates until stopRoutines
    // ends whichever is waiting.
    startRoutine(ChangePosAgain(), "ChangePosAgain");
}

engine::Routine EnemyContoller::ChangePosAgain() {
    started(); // runs as the routine starts, however it was started
    headFor(walkPoint1);
    co_await engine::waitSeconds(backAndForthSeconds);
    startRoutine(ChangeEnemyPos(), "ChangeEnemyPos");
}

void EnemyContoller::setFire(bool on) {
    // The gun is looked up afresh at each call: the scene may swap the weapon object's components.
    auto* gun = EnemyWeapon->getComponent<engine::Weapon>();
    if (gun) {
        gun->fireRequest = on;
    } else if (!warnedNoGun) {
        // Set at the first failure because onUpdate comes through here every frame out of range;
        // the log gets one line per enemy.
        warnedNoGun = true;
        engine::Log::warning("EnemyContoller on \"" + gameObject().path() + "\": its EnemyWeapon \"" +
                             EnemyWeapon->path() + "\" has no Weapon; it cannot fire");
    }
}

void EnemyContoller::Enemyfire() {
    // Holds only while the target is within range or absent; otherwise the next onUpdate clears
    // the request and plays the walking clip.
    setFire(true);
    playOnRobot("fire");
}

void EnemyContoller::enemyfireTrue() {
    setFire(true);
}

void EnemyContoller::enemyfireFalse() {
    setFire(false);
}

void EnemyContoller::EnableEnemyAI() {
    // Comes before the child check, so an object without children is still enabled.
    setEnabled(true);
    if (gameObject().childCount() == 0) return;
    if (auto* receiver = gameObject().child(0).getComponent<engine::SignalReceiver>())
        receiver->setEnabled(false);
}

void EnemyContoller::reflect(engine::ClassBuilder<EnemyContoller>& c) {
    c.field("lookRadius", &EnemyContoller::lookRadius);
    c.field("EnemyWeapon", &EnemyContoller::EnemyWeapon);
    c.field("Players", &EnemyContoller::Players);
    c.field("Target", &EnemyContoller::Target);
    c.field("agent", &EnemyContoller::agent);
    c.field("walkPoint1", &EnemyContoller::walkPoint1);
    c.field("walkPoint2", &EnemyContoller::walkPoint2);
    c.field("robot", &EnemyContoller::robot);
    c.field("player", &EnemyContoller::player);
    c.field("waypoint1", &EnemyContoller::waypoint1);
    c.method("Enemyfire", &EnemyContoller::Enemyfire);
    c.method("enemyfireTrue", &EnemyContoller::enemyfireTrue);
    c.method("enemyfireFalse", &EnemyContoller::enemyfireFalse);
    c.method("EnableEnemyAI", &EnemyContoller::EnableEnemyAI);
    // The routines can be reached by name as well as through startRoutine here, which is why each
    // marks itself as started rather than leaving that to its caller.
    c.method("ChangeEnemyPos", &EnemyContoller::ChangeEnemyPos);
    c.method("ChangePosAgain", &EnemyContoller::ChangePosAgain);
    c.method("NewWayPointSystem", &EnemyContoller::NewWayPointSystem);
}

ENGINE_REGISTER(EnemyContoller)
