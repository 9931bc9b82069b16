/*
 * Drives a walker by the distance to its target. Roaming is a chain of short routines: Movement
 * refreshes Player through findTarget, takes one step towards randomPoint and then starts its own
 * successor. onUpdate measures the distance to Player and fires, chases or roams by band; the
 * chase stops the chain, and reaching the far band again starts it anew. onPhysicsStep casts its
 * ray with the distance that onUpdate stored.
 */
#include "enemies/EnemyAINew.h"

#include "platform/animation/Animator.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "player/PlayerController.h"

namespace {
// The stretch of sea floor the walkers roam, upper bounds excluded.
constexpr int xMin = 800, xMax = 1200;
constexpr int zMin = 850, zMax = 1240;
constexpr float floorHeight = 33.4f;
// Measured in three dimensions, so a height different from floorHeight counts towards it.
constexpr float arrivalDistance = 20.f;
constexpr float turnSeconds = 0.5f;
constexpr float settleSeconds = 0.5f;
constexpr float roamingStepWait = 0.01f;
} // namespace

engine::Vec3 EnemyAINew::RandomPoints() {
    // With the upper bounds left out, x runs from 800 to 1199 and z from 850 to 1239, in whole
    // units.
    const int x = engine::Random::range(xMin, xMax);
    const int z = engine::Random::range(zMin, zMax);
    return {static_cast<float>(x), floorHeight, static_cast<float>(z)};
}

void EnemyAINew::onEnable() {
    randomPoint = RandomPoints();
    startRoutine(Movement(roamingStepWait), "Movement");
}

void EnemyAINew::findTarget() {
    if (isRaider) {
        // Looked up by name again only once the raider found before is gone or switched off: the
        // walkers roam in short steps, and each would search the whole scene.
        if (!Player || !Player->activeInHierarchy()) Player = world().find("Raider");
    } else if (PlayerController::instance) {
        Player = PlayerController::instance->ActiveGameObject();
    } else {
        // A null target makes onUpdate return at once, which leaves the walker to Movement alone.
        Player = nullptr;
    }
    // Without a target the walker roams on; the scene is told once.
    if (!Player && !warnedNoTarget) {
        warnedNoTarget = true;
        engine::Log::warning("EnemyAINew on \"" + gameObject().path() + "\": no target (" +
                             (isRaider ? "no object named \"Raider\"" : "no PlayerController") +
                             " in the scene); it only roams");
    }
}

void EnemyAINew::moveForward() {
    transform().translate({0.f, 0.f, speed * engine::Time::deltaTime()});
}

engine::Routine EnemyAINew::Movement(float time) {
    started(); // runs as the routine starts, however it was started
    findTarget();
    co_await engine::waitSeconds(time);
    if (glm::distance(transform().position(), randomPoint) > arrivalDistance) {
        engine::RaycastHit hit;
        // The ray follows the heading of the last step, before the turn below; a building within
        // reach replaces the point, and the same step already makes for the new one.
        if (engine::Physics::raycast(transform().position(), transform().forward(), hit,
                                     ObstacleAvoidanceDistance) &&
            hit.gameObject->compareTag("Building"))
            randomPoint = RandomPoints();
        transform().lookAt(randomPoint);
        moveForward();
    } else {
        co_await engine::waitSeconds(stopDelay);
        randomPoint = RandomPoints();
        engine::Tween::lookTo(gameObject(), {.looktarget = randomPoint, .time = turnSeconds});
        // Waits out the half-second turn; the next step's lookAt would otherwise cut it short.
        co_await engine::waitSeconds(settleSeconds);
    }
    // Keeps the roaming going: a run stopped at one of its waits never gets here, and so the chain
    // ends.
    startRoutine(Movement(time), "Movement");
}

void EnemyAINew::stopRoutines() {
    if (routinesStopped) return;
    stopAllRoutines();
    routinesStopped = true;
}

void EnemyAINew::onUpdate() {
    // Before the first roaming step has found a target there is nothing to measure against.
    if (!Player) return;
    const float d = glm::distance(transform().position(), Player->transform().position());
    distance = d;
    const float far = PlayerDetectionDistance;
    // With the default of 100, a distance of 49 fires, 50 to just under 100 chases, and 100 or
    // more roams.
    const float near = far * 0.5f;
    if (d < near) {
        transform().lookAt(Player->transform().position());
        weapon->fireRequest = true;
        found = false;
    } else if (d < far) {
        weapon->fireRequest = false;
        // A roaming step left running would turn the walker back to randomPoint during the chase.
        stopRoutines();
        transform().lookAt(Player->transform().position());
        moveForward();
        found = false;
    } else if (!found) {
        // found holds this to one start for a stay in the far band, since Movement renews itself.
        startRoutine(Movement(roamingStepWait), "Movement");
        found = true;
    }
}

void EnemyAINew::onPhysicsStep() {
    engine::RaycastHit hit;
    // Reaches one unit past the target, 41 for a distance of 40; a miss leaves isBuilding as it
    // was.
    if (!engine::Physics::raycast(transform().position(), transform().forward(), hit, distance + 1.f)) return;
    if (engine::DebugLog::on()) engine::DebugLog::write(hit.gameObject->tag());
    isBuilding = hit.gameObject->compareTag("Building");
}

void EnemyAINew::activeAI() {
    setEnabled(true);
}

void EnemyAINew::TurnOffAnimator() {
    if (auto* animator = getComponent<engine::Animator>()) animator->setEnabled(false);
}

void EnemyAINew::reflect(engine::ClassBuilder<EnemyAINew>& c) {
    c.field("weapon", &EnemyAINew::weapon);
    c.field("Player", &EnemyAINew::Player);
    c.field("speed", &EnemyAINew::speed);
    c.field("stopDelay", &EnemyAINew::stopDelay);
    c.field("ObstacleAvoidanceDistance", &EnemyAINew::ObstacleAvoidanceDistance);
    c.field("PlayerDetectionDistance", &EnemyAINew::PlayerDetectionDistance);
    c.field("randomPoint", &EnemyAINew::randomPoint);
    c.field("found", &EnemyAINew::found);
    c.field("isRaider", &EnemyAINew::isRaider);
    c.field("distance", &EnemyAINew::distance);
    c.field("isBuilding", &EnemyAINew::isBuilding);
    c.method("activeAI", &EnemyAINew::activeAI);
    c.method("TurnOffAnimator", &EnemyAINew::TurnOffAnimator);
    c.method("Movement", &EnemyAINew::Movement);
}

ENGINE_REGISTER(EnemyAINew)
