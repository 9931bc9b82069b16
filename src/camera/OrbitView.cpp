/*
 * Adds pointer drags to a yaw and a pitch that start from the object's own rotation, then derives
 * both rotation and position from them.
 */
#include "camera/OrbitView.h"

#include "platform/core/MathBlocks.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"

namespace {
float signedDegrees(float degrees) {
    // 350 becomes -10, a pitch inside the default limits of -20 to 80; 180 stays 180.
    return degrees > 180.f ? degrees - 360.f : degrees;
}
} // namespace

void OrbitView::onStart() {
    const engine::Vec3 angles = transform().eulerAngles();
    x = signedDegrees(angles.y);
    y = signedDegrees(angles.x);
    // Physics must not turn the camera while it orbits.
    if (auto* body = getComponent<engine::RigidBody>()) body->setFreezeRotation(true);
}

void OrbitView::onLateUpdate() {
    // Without a held pointer nothing is written, so the camera does not follow a moving target
    // until the next drag.
    if (!engine::Input::getPointer() || !target) return;
    x += engine::Input::getAxis("Mouse X") * xSpeed * 0.02f;
    y -= engine::Input::getAxis("Mouse Y") * ySpeed * 0.02f;
    y = engine::clampAngle(y, yMinLimit, yMaxLimit);
    const engine::Quat r = engine::rotationFromAngles(y, x, 0.f);
    transform().setRotation(r);
    // Turning (0, 0, -distance) by the same rotation puts the camera behind the target along its
    // own line of sight, so it looks straight at it.
    transform().setPosition(r * engine::Vec3(0.f, 0.f, -distance) + target->transform().position());
}

void OrbitView::reflect(engine::ClassBuilder<OrbitView>& c) {
    c.field("target", &OrbitView::target);
    c.field("distance", &OrbitView::distance);
    c.field("xSpeed", &OrbitView::xSpeed);
    c.field("ySpeed", &OrbitView::ySpeed);
    c.field("yMinLimit", &OrbitView::yMinLimit);
    c.field("yMaxLimit", &OrbitView::yMaxLimit);
}

ENGINE_REGISTER(OrbitView)
