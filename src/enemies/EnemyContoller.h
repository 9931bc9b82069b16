#pragma once

#include "platform/animation/ClipAnimation.h"
#include "platform/core/Reflect.h"
#include "platform/navigation/NavMeshAgent.h"

#include <vector>

// A robot gunner on the navigation mesh (the class name's spelling is the scene's own). Out of its
// look radius it walks between two waypoints; within it, it stops, faces the hero with its gun and
// plays its firing clip, whose events switch the gun on and off.
class EnemyContoller : public engine::Behaviour {
public:
    float lookRadius = 10.f;
    engine::Ref<engine::GameObject> EnemyWeapon;
    std::vector<engine::Ref<engine::GameObject>> Players;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> walkPoint1;
    engine::Ref<engine::GameObject> walkPoint2;
    engine::Ref<engine::GameObject> robot;
    engine::Ref<engine::GameObject> player; // declared for the scene; unused
    bool waypoint1 = true;

    void onStart() override;
    void onUpdate() override;

    void Enemyfire();
    void enemyfireTrue();
    void enemyfireFalse();
    void EnableEnemyAI();

    engine::Routine ChangeEnemyPos();
    engine::Routine ChangePosAgain();
    engine::Routine NewWayPointSystem();

    static void reflect(engine::ClassBuilder<EnemyContoller>& c);

private:
    // Stops this enemy's routines unless nothing was started since they were last stopped: stopping
    // looks at every routine of the world, and the gunner asks for it every frame it faces the hero.
    void stopRoutines();
    void headForNextWaypoint();
    void started() { routinesStopped = false; }
    bool routinesStopped = false;
    void setFire(bool on);
    void playOnRobot(const char* clip);
    void faceTarget();
    void headFor(const engine::Ref<engine::GameObject>& waypoint);
    void fillPlayersFromStone();
    bool warnedNoGun = false;
    engine::Ref<engine::ClipAnimation> robotClips_; // the robot's, found once rather than each frame
};
