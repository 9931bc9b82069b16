/*
 * Turns mouse motion into a wanted yaw and pitch, eases angles, distance and look point towards
 * their goals, and only then places the camera. onStart seeds the angles and onLateUpdate runs the
 * whole chain each frame. The smoothed values and their velocities stay in fields between frames,
 * so each step continues from the last one. A shake stops the chain through `found`.
 */
#include "camera/PlayerCamera.h"

#include "platform/app/Application.h"
#include "platform/core/MathBlocks.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace {
// Angles in [0, 360) read as signed, so a camera tilted up starts at a small negative pitch.
float signedDegrees(float degrees) {
    return degrees > 180.f ? degrees - 360.f : degrees;
}
} // namespace

void PlayerCamera::onStart() {
    engine::Application::setCursorVisible(visibleMouseCursor);
    const engine::Vec3 angles = transform().eulerAngles();
    // A level starts with the camera behind the hero, looking where the hero looks: the yaw is the
    // target's heading (its start point has placed it by now), taken at once, without a swing.
    x = signedDegrees(target ? target->transform().eulerAngles().y : angles.y);
    y = signedDegrees(angles.x);
    // The smoothed yaw starts on its goal, while the smoothed pitch is not set here and eases from
    // its field value towards y.
    xSmooth = x;
}

float PlayerCamera::CameraMotion(float speed, float angle) const {
    if (target->name() != "ThirdPersonController") return 0.f;
    // Taking off half the range centres the sway: angle 5 runs from -2.5 to 2.5, and at speed 2
    // one sweep takes 2.5 seconds.
    return engine::pingPong(engine::Time::time() * speed, angle) - angle / 2.f;
}

float PlayerCamera::AdjustLineOfSight(const engine::Vec3& point, const engine::Vec3& direction) const {
    engine::RaycastHit hit;
    // An empty mask skips the ray. The ray is only as long as the smoothed distance, so a hit can
    // bring the camera nearer but never push it out.
    if (lineOfSightMask.bits != 0 &&
        engine::Physics::raycast(point, direction, hit, distance, lineOfSightMask))
        return hit.distance;
    return distance;
}

void PlayerCamera::onLateUpdate() {
    if (!target || found) return;
    engine::Transform& self = transform();
    const engine::Vec3 targetPosition = target->transform().position();
    // A target without a body counts as standing still: no sway.
    const auto* body = target->getComponent<engine::RigidBody>();
    const float speed = body ? glm::length(body->velocity()) : 0.f;

    const float h = engine::Input::getAxis("Mouse X");
    const float v = engine::Input::getAxis("Mouse Y");
    // An axis value of 1 at xSpeed 150 adds 150 * 0.02 = 3 degrees; no frame time enters.
    x += h * xSpeed * 0.02f;
    y -= v * ySpeed * 0.02f;
    // These two feed only the look-ahead below, not the rotation. An axis value of 2 aims at 0.4,
    // the limit of the sideways lean.
    xSmooth2 = engine::smoothDamp(xSmooth2, h / 5.f, xSmooth2Velocity, 0.1f);
    ySmooth2 = engine::smoothDamp(ySmooth2, v / 5.f, ySmooth2Velocity, 0.1f);
    // The clamped pitch also sets the distance: with the default cameraDistance, -30 aims at -1 +
    // 2.5 = 1.5, while a positive pitch leaves 2.5.
    y = engine::clampAngle(y, yMinLimit, yMaxLimit);

    // Looking up (negative pitch) brings the camera closer.
    distance = engine::smoothDamp(distance, std::clamp(y / 30.f, -100.f, 0.f) + cameraDistance,
                                  distanceVelocity, 0.2f);
    // Sway grows with the target's speed: at speed 2 the yaw goal swings up to 2.5 * 2 = 5 degrees
    // to either side, and at rest it does not move.
    xSmooth = engine::smoothDamp(xSmooth, x + CameraMotion(2.f, 5.f) * speed, xVelocity, smoothTime);
    ySmooth = engine::smoothDamp(ySmooth, y + CameraMotion(2.f, 0.5f) * speed, yVelocity, smoothTime);
    zSmooth = engine::smoothDamp(zSmooth, CameraMotion(1.f, 0.5f) * speed, zVelocity, smoothTime);
    rotation = engine::rotationFromAngles(ySmooth, xSmooth, zSmooth);

    // The look-ahead leans towards the swipe, in the axes the camera still has from last frame.
    const engine::Vec3 lookAhead = self.transformDirection({std::clamp(xSmooth2, -0.4f, 0.4f), 0.f, 0.f}) +
                                   engine::Vec3(0.f, targetOffset.y - std::clamp(ySmooth2, -0.2f, 0.2f), 0.f);
    // This is an offset from the target, not a place in the world. The target's own position is
    // added unsmoothed below, so the camera does not trail behind a running target.
    targetPos = engine::smoothDamp(targetPos, lookAhead, posVelocity, smoothRotate);

    const engine::Vec3 back = rotation * engine::Vec3(0.f, 0.f, -1.f);
    const engine::Vec3 lookPoint = targetPos + targetPosition;
    const float reach = AdjustLineOfSight(lookPoint, back);
    // The rotation must be set before the position, because transformDirection below reads it; the
    // other way round the sideways shift would use last frame's axes.
    self.setRotation(rotation);
    self.setPosition(lookPoint + self.transformDirection({targetOffset.x, 0.f, 0.1f}) + back * reach);
}

void PlayerCamera::CameraShake() {
    startRoutine(shake(), "shake");
}

engine::Routine PlayerCamera::shake() {
    // Keeps onLateUpdate from moving the camera during the wait below; swipes made meanwhile are
    // not added up.
    found = true;
    co_await engine::waitSeconds(0.5f);
    engine::Tween::punchPosition(gameObject(), {.amount = engine::Vec3(1.f, 1.f, 0.f), .time = 0.5f});
    found = false;
}

void PlayerCamera::reflect(engine::ClassBuilder<PlayerCamera>& c) {
    c.field("target", &PlayerCamera::target);
    c.field("lineOfSightMask", &PlayerCamera::lineOfSightMask);
    c.field("smoothTime", &PlayerCamera::smoothTime);
    c.field("smoothRotate", &PlayerCamera::smoothRotate);
    c.field("xSpeed", &PlayerCamera::xSpeed);
    c.field("ySpeed", &PlayerCamera::ySpeed);
    c.field("yMinLimit", &PlayerCamera::yMinLimit);
    c.field("yMaxLimit", &PlayerCamera::yMaxLimit);
    c.field("cameraDistance", &PlayerCamera::cameraDistance);
    c.field("targetOffset", &PlayerCamera::targetOffset);
    c.field("visibleMouseCursor", &PlayerCamera::visibleMouseCursor);
    // onStart overwrites x, y and xSmooth, so of these five only ySmooth and zSmooth keep a value
    // given before it.
    c.field("x", &PlayerCamera::x);
    c.field("y", &PlayerCamera::y);
    c.field("xSmooth", &PlayerCamera::xSmooth);
    c.field("ySmooth", &PlayerCamera::ySmooth);
    c.field("zSmooth", &PlayerCamera::zSmooth);
    c.method("CameraShake", &PlayerCamera::CameraShake);
    c.method("shake", &PlayerCamera::shake);
}

ENGINE_REGISTER(PlayerCamera)
