/*
 * Turns the joystick and button state into body velocities on each physics step. The shared
 * steering does the horizontal part and reports whether forward is held; that answer switches the
 * animator, and the buttons then overwrite the vertical speed. The body found in onStart and the
 * camera are dereferenced without a test, so both must be there before the first step.
 */
#include "player/BeeController.h"

#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "player/CameraSteering.h"

namespace {} // namespace

void BeeController::onStart() {
    body = getComponent<engine::RigidBody>();
}

void BeeController::onPhysicsStep() {
    engine::RigidBody& rigidBody = *body;
    if (CameraSteering::steer(gameObject(), *camera, rigidBody, ForwardForce)) {
        // The flapping stops once, on the first step of forward flight.
        if (!isForward) {
            BeeAnimator->setEnabled(false);
            isForward = true;
        }
    } else {
        isForward = false;
        // Repeated on every step without forward, not just on the change.
        BeeAnimator->setEnabled(true);
    }
    // The speed is replaced, not added to, so the climb is at UpForce at once; with neither button
    // held this component is left alone.
    if (speedUp) CameraSteering::setLocalVelocity(gameObject(), rigidBody, 1, UpForce);
    // Written last, so holding both buttons goes down.
    if (speedDown) CameraSteering::setLocalVelocity(gameObject(), rigidBody, 1, -UpForce);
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
