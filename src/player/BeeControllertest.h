#pragma once

#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"

// The force-based variant of the bee's steering: the buttons move the bee straight up or down at a
// speed that keeps changing while they are held, the joystick pushes it along its own axes.
class BeeControllertest : public engine::Behaviour {
public:
    float UpForce = 0.f; // grows by 0.2 a frame while up is held, shrinks while down is held; unbounded
    float movementforwardSpeed = 500.f;
    float tiltAmountForward = 0.f; // unused
    float EffectiveHeight = 1.f;   // unused
    float EngineForce = 10.f;      // unused
    engine::Ref<engine::RigidBody> Bee;
    bool speedUp = false;
    bool speedDown = false;

    void SpeedUpTrue() { speedUp = true; }
    void SpeedUpFalse() { speedUp = false; }
    void SpeedDownTrue() { speedDown = true; }
    void SpeedDownFalse() { speedDown = false; }

    void onCreate() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    static void reflect(engine::ClassBuilder<BeeControllertest>& c);

private:
    float tiltVelocityForward = 0.f; // unused
};
