#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"

// Flies the bee by setting its body's velocity from the joystick and the up and down buttons, and
// stops its flapping while it flies forward.
class BeeController : public engine::Behaviour {
public:
    engine::Ref<engine::RigidBody> body;
    float UpForce = 5.f;
    float ForwardForce = 5.f;
    bool speedUp = false;
    bool speedDown = false;
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::GameObject> leftTyre;  // unused
    engine::Ref<engine::GameObject> rightTyre; // unused
    engine::Ref<engine::Animator> BeeAnimator;

    void SpeedUpTrue() { speedUp = true; }
    void SpeedUpFalse() { speedUp = false; }
    void SpeedDownTrue() { speedDown = true; }
    void SpeedDownFalse() { speedDown = false; }

    void onStart() override;
    void onPhysicsStep() override;

    static void reflect(engine::ClassBuilder<BeeController>& c);

private:
    // Replaces one component (0 x, 1 y, 2 z) of the body's velocity in the bee's own axes.

    bool isForward = false; // forward was held in the last step
};
