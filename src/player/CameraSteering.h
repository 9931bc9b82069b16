#pragma once

#include "platform/core/GameObject.h"
#include "platform/physics/RigidBody.h"

// The joystick steering the swimming and the flying form share: each input turns the form
// towards the camera's heading and sets one of its own-axis speeds, leaving the others to physics.
class CameraSteering {
public:
    // Applies the "Horizontal" and "Vertical" axes; returns whether forward is held.
    static bool steer(engine::GameObject& form, const engine::GameObject& camera, engine::RigidBody& body,
                      float speed);
    // Sets the speed along one of the form's own axes (0 x, 1 y, 2 z), keeping the other two.
    static void setLocalVelocity(engine::GameObject& form, engine::RigidBody& body, int axis, float value);
};
