#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Binding.h"

#include <string>
#include <vector>

namespace engine {

class Animator;
class RigidBody;

// Walks a character on foot with the joystick ("Horizontal", "Vertical"), read in the heading of a
// camera: the stick is turned by the camera's yaw only, so pushing it forward walks away from the
// camera whatever its pitch. The character turns towards where it walks at `turnSpeed`.
//
// With a RigidBody on the object (with a CapsuleCollider beside it) the walk sets the body's
// horizontal velocity each physics step and leaves its vertical velocity to gravity; the body's
// rotation is frozen so that only the walk turns it. Without a body the object is moved directly.
// An Animator on the object gets the bool `walkParameter` set while the character walks.
// Every `stepLength` walked runs the step bindings (the footstep sounds).
class ThirdPersonCharacter : public Behaviour {
public:
    Ref<GameObject> camera;  // whose heading the stick is read in; the main camera's object if unset
    float moveSpeed = 4.f;   // units per second at full stick
    float turnSpeed = 540.f; // degrees per second
    std::string walkParameter = "Walk";
    float stepLength = 0.8f; // units walked per step
    std::vector<Binding> onStep;

    // Where the stick walks now, in world axes: horizontal, at most 1 long.
    Vec3 walkDirection() const;
    bool isWalking() const;

    void onStart() override;
    void onPhysicsStep() override;
    void onUpdate() override;

    static void reflect(ClassBuilder<ThirdPersonCharacter>& c);

private:
    float headingYaw() const;
    void turnTowards(const Vec3& direction, float seconds);
    void countSteps(float walked);

    float toNextStep_ = 0.f;
    RigidBody* ownBody();
    Animator* ownAnimator();
    Ref<RigidBody> body_;
    Ref<Animator> animator_;
};

} // namespace engine
