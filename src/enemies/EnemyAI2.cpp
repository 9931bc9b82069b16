/*
 * Roams between random points and engages the player by distance. In the near band it aims and
 * fires according to what a forward ray hits; in the middle band it advances, or holds still if
 * its type is Still; beyond that the moving types roam. A roaming routine makes one step and then
 * starts its successor, so roaming lasts until stopRoutines ends it. The flags found and
 * routinesStopped keep onUpdate from starting or stopping routines again on every frame.
 */
#include "enemies/EnemyAI2.h"

#include "platform/core/DebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <string>

engine::Ref<EnemyAI2> EnemyAI2::instance;

namespace {
constexpr float arrivalDistance = 20.f;
constexpr float flyerRayLength = 200.f;
constexpr float airTurnSeconds = 0.5f;
constexpr float groundTurnSeconds = 1.5f;
constexpr float settleSeconds = 0.5f;
constexpr float roamingStepWait = 0.01f;
const engine::Vec3 aimLift{0.f, 1.f, 0.f};

bool isBuilding(const engine::RaycastHit& hit) {
    return hit.gameObject && hit.gameObject->compareTag("Building");
}
} // namespace

void EnemyAI2::onCreate() {
    // The first object created holds the instance; later ones leave it in place.
    if (!instance) instance = this;
}

void EnemyAI2::onEnable() {
    startRoaming();
}

void EnemyAI2::onStart() {
    // Drawn before roaming is started below, so that the new routine has a point to head for.
    randomPoint = RandomPoints();
    // A second roaming copy beside the one started when enabled, as the scene expects.
    startRoaming();
    // A helper object that aimFromTheGround places on the player and looks at; it must exist
    // before the first update with the player near.
    trans = world().createObject("EnemySightingPoint");
    if (!player)
        engine::Log::warning("EnemyAI2 on \"" + gameObject().path() +
                             "\": no player object set; it roams and never engages");
}

void EnemyAI2::startRoaming() {
    // The Still type matches neither test, so no routine starts for it.
    if (type == EnemyType::Grounded) startRoutine(GroundedMovement(roamingStepWait), "GroundedMovement");
    if (type == EnemyType::AirBourn) startRoutine(AirBournMovement(roamingStepWait), "AirBournMovement");
}

engine::Vec3 EnemyAI2::RandomPoints() {
    // Only x and z are random, and both are whole numbers; the height is always YRange, so a point
    // might be (12, YRange, -7).
    const int x = engine::Random::range(XMinRange, XMaxRange);
    const int z = engine::Random::range(ZMinRange, ZMaxRange);
    return {static_cast<float>(x), static_cast<float>(YRange), static_cast<float>(z)};
}

void EnemyAI2::moveForward() {
    // Scaling by the frame time makes speed a rate per second: 10 with a frame of 0.02 s moves 0.2
    // units.
    transform().translate({0.f, 0.f, speed * engine::Time::deltaTime()});
}

bool EnemyAI2::roamStep() {
    // Coming within 20 units counts as arrival, and false tells roam to pause and pick the next
    // point.
    if (glm::distance(transform().position(), randomPoint) <= arrivalDistance) return false;
    engine::RaycastHit hit;
    if (engine::Physics::raycast(transform().position(), transform().forward(), hit,
                                 ObstacleAvoidanceDistance) &&
        isBuilding(hit))
        randomPoint = RandomPoints();
    // Uses the new point if a building was just found ahead, so the object turns away before it
    // moves in this same step.
    transform().lookAt(randomPoint);
    moveForward();
    return true;
}

engine::Routine EnemyAI2::roam(float time, float turnSeconds, bool flyer) {
    started(); // runs as the routine starts, however it was started
    co_await engine::waitSeconds(time);
    if (!roamStep()) {
        co_await engine::waitSeconds(stopDelay);
        // The point is drawn before the turn, so that the object turns towards the place the next
        // step will head for.
        randomPoint = RandomPoints();
        engine::Tween::lookTo(gameObject(), {.looktarget = randomPoint, .time = turnSeconds});
        co_await engine::waitSeconds(settleSeconds);
    }
    // The successor is started through its named method, which supplies the turn time and flyer
    // flag for that type again.
    if (flyer)
        startRoutine(AirBournMovement(time), "AirBournMovement");
    else
        startRoutine(GroundedMovement(time), "GroundedMovement");
}

engine::Routine EnemyAI2::AirBournMovement(float time) {
    return roam(time, airTurnSeconds, true);
}

engine::Routine EnemyAI2::GroundedMovement(float time) {
    return roam(time, groundTurnSeconds, false);
}

void EnemyAI2::setFire(bool on) {
    weapon->fireRequest = on;
}

// The middle band calls this every frame; the flag lets only the first call through.
// stopAllRoutines takes no name, so both roaming copies end together.
void EnemyAI2::stopRoutines() {
    if (routinesStopped) return;
    stopAllRoutines();
    routinesStopped = true;
}

void EnemyAI2::onUpdate() {
    if (!player) return;
    // Distance and ray are taken before this frame's turning.
    const engine::Vec3 here = transform().position();
    const float distance = glm::distance(here, player->transform().position());
    const float far = PlayerDetectionDistance;
    // With a detection distance of 100, near means below 50, the middle band runs from 50 to just
    // under 100, and 100 itself is far.
    const float near = far * 0.5f;
    switch (type) {
    case EnemyType::AirBourn: {
        engine::RaycastHit hit;
        // The distance is tested first, so the ray is cast only in the near band. The hit may be
        // read only when rayHit is true.
        const bool rayHit =
            distance < near && engine::Physics::raycast(here, transform().forward(), hit, flyerRayLength);
        updateFlyer(distance, rayHit, hit, near, far);
        break;
    }
    case EnemyType::Grounded:
        updateGrounded(distance, near, far);
        break;
    case EnemyType::Still:
        updateStill(distance, near, far);
        break;
    }
}

// Takes the ray result from before this frame's turn. Near the player, a building ahead stops the
// fire, another hit starts it, and no hit leaves the request as it was.
void EnemyAI2::updateFlyer(float distance, bool rayHit, const engine::RaycastHit& hit, float near,
                           float far) {
    if (distance < near) {
        transform().lookAt(player->transform().position());
        if (rayHit) {
            if (isBuilding(hit)) {
                setFire(false);
            } else {
                transform().lookAt(player->transform().position());
                if (engine::DebugLog::on())
                    engine::DebugLog::write(std::to_string(player->transform().position().y));
                setFire(true);
            }
        }
        found = false;
    } else if (distance < far) {
        // Roaming has to end before the chase, since roamStep would also turn and move the object.
        stopRoutines();
        transform().lookAt(player->transform().position());
        moveForward();
        found = false;
    } else if (!found) {
        // Runs once for each stay beyond the far distance; without found, a new routine would
        // start every frame. The nearer bands clear the flag.
        startRoutine(AirBournMovement(roamingStepWait), "AirBournMovement");
        found = true;
    }
}

void EnemyAI2::aimFromTheGround(bool rayHit, const engine::RaycastHit& hit) {
    engine::Transform& sight = trans->transform();
    sight.setPosition(player->transform().position());
    sight.setRotation(player->transform().rotation());
    transform().lookAt(sight);
    // With nothing hit, the weapon keeps its last fire request and the object keeps facing the
    // player.
    if (!rayHit) return;
    if (isBuilding(hit)) {
        setFire(false);
    } else {
        // Raises the aim one unit above the player's position when firing.
        transform().lookAt(player->transform().position() + aimLift);
        setFire(true);
    }
}

// Near, on the ground or standing still: what is straight ahead decides whether to fire.
void EnemyAI2::engageFromTheGround() {
    engine::RaycastHit hit;
    // Uses the same reach as the obstacle test in roamStep, so nothing farther ahead can change
    // the fire request.
    const bool rayHit = engine::Physics::raycast(transform().position(), transform().forward(), hit,
                                                 ObstacleAvoidanceDistance);
    aimFromTheGround(rayHit, hit);
    found = false;
}

void EnemyAI2::updateGrounded(float distance, float near, float far) {
    if (distance < near) {
        engageFromTheGround();
    } else if (distance < far) {
        setFire(false);
        stopRoutines();
        moveForward();
        found = false;
    } else if (!found) {
        // Resumes roaming once the player is far again, guarded by found as for the flyer.
        startRoutine(GroundedMovement(roamingStepWait), "GroundedMovement");
        found = true;
    }
}

// Neither moves nor starts a routine, so found is not needed to guard a restart and the far band
// needs no branch.
void EnemyAI2::updateStill(float distance, float near, float far) {
    if (distance < near) {
        engageFromTheGround();
    } else if (distance < far) {
        setFire(false);
        stopRoutines();
    }
}

void EnemyAI2::reflect(engine::ClassBuilder<EnemyAI2>& c) {
    c.field("type", &EnemyAI2::type);
    // A component's "type" key names its class in scene files, so scenes set this one by its enumeration's
    // name.
    c.field("EnemyType", &EnemyAI2::type);
    c.field("weapon", &EnemyAI2::weapon);
    c.field("speed", &EnemyAI2::speed);
    c.field("stopDelay", &EnemyAI2::stopDelay);
    c.field("ObstacleAvoidanceDistance", &EnemyAI2::ObstacleAvoidanceDistance);
    c.field("PlayerDetectionDistance", &EnemyAI2::PlayerDetectionDistance);
    c.field("XMinRange", &EnemyAI2::XMinRange);
    c.field("XMaxRange", &EnemyAI2::XMaxRange);
    c.field("ZMinRange", &EnemyAI2::ZMinRange);
    c.field("ZMaxRange", &EnemyAI2::ZMaxRange);
    c.field("YRange", &EnemyAI2::YRange);
    c.field("randomPoint", &EnemyAI2::randomPoint);
    c.field("found", &EnemyAI2::found);
    c.field("trans", &EnemyAI2::trans);
    c.field("player", &EnemyAI2::player);
    c.method("AirBournMovement", &EnemyAI2::AirBournMovement);
    c.method("GroundedMovement", &EnemyAI2::GroundedMovement);
}

ENGINE_REGISTER(EnemyAI2)
