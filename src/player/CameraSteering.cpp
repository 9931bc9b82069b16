/*
 * Reads the two joystick axes and, for each one off centre, turns the form towards the camera and
 * replaces one own-axis speed. The axes are handled one after the other and touch different
 * components, so holding both gives a diagonal.
 */
#include "player/CameraSteering.h"

#include "platform/input/Input.h"
#include "platform/tween/Tween.h"

namespace {
constexpr float turnTime = 1.f;

// Towards the camera's yaw and roll, keeping the form's own pitch; forward reads local angles.
void turnToCamera(engine::GameObject& form, const engine::GameObject& camera, bool local) {
    const engine::Vec3 own = local ? form.transform().localEulerAngles() : form.transform().eulerAngles();
    const engine::Vec3 view =
        local ? camera.transform().localEulerAngles() : camera.transform().eulerAngles();
    // An own rotation of (10, 0, 0) and a view of (30, 90, 5) give the target (10, 90, 5).
    engine::Tween::rotateUpdate(form, {.rotation = engine::Vec3(own.x, view.y, view.z), .time = turnTime});
}
} // namespace

void CameraSteering::setLocalVelocity(engine::GameObject& form, engine::RigidBody& body, int axis,
                                      float value) {
    // Own-axis speeds of (1, 2, 3) with axis 2 and value 5 become (1, 2, 5) before going back to
    // world space.
    engine::Vec3 local = form.transform().inverseTransformDirection(body.velocity());
    local[axis] = value;
    body.setVelocity(form.transform().transformDirection(local));
}

bool CameraSteering::steer(engine::GameObject& form, const engine::GameObject& camera,
                           engine::RigidBody& body, float speed) {
    // Just the sign of an axis is used: a deflection of 0.1 gives the same speed as 1.
    const float horizontal = engine::Input::getAxis("Horizontal");
    const float vertical = engine::Input::getAxis("Vertical");
    if (horizontal < 0.f) {
        turnToCamera(form, camera, false);
        setLocalVelocity(form, body, 0, -speed);
    }
    if (horizontal > 0.f) {
        turnToCamera(form, camera, false);
        setLocalVelocity(form, body, 0, speed);
    }
    if (vertical < 0.f) {
        turnToCamera(form, camera, false);
        setLocalVelocity(form, body, 2, -speed);
    }
    if (vertical > 0.f) {
        turnToCamera(form, camera, true);
        setLocalVelocity(form, body, 2, speed);
    }
    return vertical > 0.f;
}
