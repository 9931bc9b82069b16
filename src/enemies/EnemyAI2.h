#pragma once

#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

// What EnemyAI2 drives (scene values 0, 1, 2; the spellings are the scene's own).
enum class EnemyType { AirBourn = 0, Grounded = 1, Still = 2 };

// One component for three enemies that steer themselves (no mesh, no forces): a flyer, a ground
// roamer and a stationary gunner. Far from the player the first two roam between random points of
// a fixed rectangle; in the middle band they stop roaming (the flyer closes in); near, each aims at
// the player and fires while the ray ahead meets something other than a building.
class EnemyAI2 : public engine::Behaviour {
public:
    static engine::Ref<EnemyAI2> instance; // the first one created; nothing reads it

    EnemyType type = EnemyType::AirBourn;
    engine::Ref<engine::Weapon> weapon;
    float speed = 2.f;
    float stopDelay = 0.3f;
    float ObstacleAvoidanceDistance = 20.f;
    float PlayerDetectionDistance = 100.f;
    int XMinRange = 1000;
    int XMaxRange = 1100;
    int ZMinRange = 1000;
    int ZMaxRange = 1100;
    int YRange = 100;
    engine::Vec3 randomPoint{0.f};
    bool found = false;
    engine::Ref<engine::GameObject> trans;
    engine::Ref<engine::GameObject> player;

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

    engine::Routine AirBournMovement(float time);
    engine::Routine GroundedMovement(float time);

    static void reflect(engine::ClassBuilder<EnemyAI2>& c);

private:
    // Stops this enemy's routines unless nothing was started since they were last stopped: stopping
    // looks at every routine of the world, and the chase asks for it every frame.
    void stopRoutines();
    void started() { routinesStopped = false; }
    bool routinesStopped = false;
    engine::Vec3 RandomPoints();
    void startRoaming();
    // One roaming step towards randomPoint, or false once it is within reach.
    bool roamStep();
    engine::Routine roam(float time, float turnSeconds, bool flyer);
    void updateFlyer(float distance, bool rayHit, const engine::RaycastHit& hit, float near, float far);
    void updateGrounded(float distance, float near, float far);
    void updateStill(float distance, float near, float far);
    // The near band of the ground roamer and the stationary gunner: aim through the sighting point.
    void aimFromTheGround(bool rayHit, const engine::RaycastHit& hit);
    void engageFromTheGround();
    void setFire(bool on);
    void moveForward();
};
