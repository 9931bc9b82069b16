#include "player/BeeController.h"

#include "platform/input/Input.h"
#include "platform/tween/Tween.h"

namespace {
constexpr float turnTime = 1.f;
} // namespace

void BeeController::onStart() {
    body = getComponent<engine::RigidBody>();
}

void BeeController::onPhysicsStep() {
    const float horizontal = engine::Input::getAxis("Horizontal");
    const float vertical = engine::Input::getAxis("Vertical");
    if (horizontal < 0.f) {
        turnToCameraHeading();
        setLocalVelocity(0, -ForwardForce);
    }
    if (horizontal > 0.f) {
        turnToCameraHeading();
        setLocalVelocity(0, ForwardForce);
    }
    if (vertical < 0.f) {
        turnToCameraHeading();
        setLocalVelocity(2, -ForwardForce);
    }
    if (vertical > 0.f) {
        turnToCameraLocalHeading();
        setLocalVelocity(2, ForwardForce);
        // The flapping stops once, on the first step of forward flight.
        if (!isForward) {
            BeeAnimator->setEnabled(false);
            isForward = true;
        }
    } else {
        isForward = false;
        BeeAnimator->setEnabled(true);
    }
    if (speedUp) setLocalVelocity(1, UpForce);
    // Written last, so holding both buttons goes down.
    if (speedDown) setLocalVelocity(1, -UpForce);
}

void BeeController::turnToCameraHeading() {
    const engine::Vec3 own = transform().eulerAngles();
    const engine::Vec3 view = camera->transform().eulerAngles();
    engine::Tween::rotateUpdate(gameObject(),
                                {.rotation = engine::Vec3(own.x, view.y, view.z), .time = turnTime});
}

void BeeController::turnToCameraLocalHeading() {
    const engine::Vec3 own = transform().localEulerAngles();
    const engine::Vec3 view = camera->transform().localEulerAngles();
    engine::Tween::rotateUpdate(gameObject(),
                                {.rotation = engine::Vec3(own.x, view.y, view.z), .time = turnTime});
}

void BeeController::setLocalVelocity(int axis, float value) {
    engine::RigidBody& rigidBody = *body;
    engine::Vec3 local = transform().inverseTransformDirection(rigidBody.velocity());
    local[axis] = value;
    rigidBody.setVelocity(transform().transformDirection(local));
}

void BeeController::reflect(engine::ClassBuilder<BeeController>& c) {
    c.field("body", &BeeController::body);
    c.field("UpForce", &BeeController::UpForce);
    c.field("ForwardForce", &BeeController::ForwardForce);
    c.field("speedUp", &BeeController::speedUp);
    c.field("speedDown", &BeeController::speedDown);
    c.field("camera", &BeeController::camera);
    c.field("leftTyre", &BeeController::leftTyre);
    c.field("rightTyre", &BeeController::rightTyre);
    c.field("BeeAnimator", &BeeController::BeeAnimator);
    c.field("isForward", &BeeController::isForward);
    c.method("SpeedUpTrue", &BeeController::SpeedUpTrue);
    c.method("SpeedUpFalse", &BeeController::SpeedUpFalse);
    c.method("SpeedDownTrue", &BeeController::SpeedDownTrue);
    c.method("SpeedDownFalse", &BeeController::SpeedDownFalse);
}

ENGINE_REGISTER(BeeController)
