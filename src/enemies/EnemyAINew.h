#pragma once

#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

// A walker that roams between random points of a fixed stretch of sea floor, turning away from
// buildings; in the middle band it closes in with its gun silent, near its target it turns to it
// and fires. Its target is the hero's form in play, or the object named "Raider".
class EnemyAINew : public engine::Behaviour {
public:
    engine::Ref<engine::Weapon> weapon;
    engine::Ref<engine::GameObject> Player;
    float speed = 2.f;
    float stopDelay = 0.3f;
    float ObstacleAvoidanceDistance = 20.f;
    float PlayerDetectionDistance = 100.f;
    engine::Vec3 randomPoint{0.f};
    bool found = false;
    bool isRaider = false;
    float distance = 0.f;
    bool isBuilding = false;

    void onEnable() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    void activeAI();
    void TurnOffAnimator();
    engine::Routine Movement(float time);

    static void reflect(engine::ClassBuilder<EnemyAINew>& c);

private:
    // Stops this enemy's routines unless nothing was started since they were last stopped: stopping
    // looks at every routine of the world, and the chase asks for it every frame.
    void stopRoutines();
    void started() { routinesStopped = false; }
    bool routinesStopped = false;
    engine::Vec3 RandomPoints();
    void findTarget();
    void moveForward();
    bool warnedNoTarget = false;
};
