/*
 * Moves the bee in two ways: the frame update shifts the transform directly for the buttons, while
 * the physics step adds forces for the joystick. UpForce is both the speed of the shift and the
 * state the buttons change, so its value carries over from one press to the next.
 */
#include "player/BeeControllertest.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {
constexpr float liftChangePerFrame = 0.2f;
} // namespace

void BeeControllertest::onCreate() {
    Bee = getComponent<engine::RigidBody>();
}

void BeeControllertest::onUpdate() {
    const float dt = engine::Time::deltaTime();
    // The change is per frame, not per second: a long press of down turns the speed negative.
    if (speedUp) {
        // The shift uses the speed from before this frame's change: starting at 0, the first frame
        // moves nothing and the second moves 0.2 * dt.
        Bee->transform().translate(engine::axes::up * (UpForce * dt));
        UpForce += liftChangePerFrame;
    }
    // Not an else: with both buttons held, the block above has already raised UpForce by 0.2, so
    // the net shift is 0.2 * dt downwards and the speed ends the frame where it began.
    if (speedDown) {
        Bee->transform().translate(-engine::axes::up * (UpForce * dt));
        UpForce -= liftChangePerFrame;
    }
}

void BeeControllertest::onPhysicsStep() {
    const float vertical = engine::Input::getAxis("Vertical");
    const float horizontal = engine::Input::getAxis("Horizontal");
    if (vertical != 0.f) Bee->addRelativeForce(engine::axes::forward * (vertical * movementforwardSpeed));
    if (horizontal != 0.f) Bee->addRelativeForce(engine::axes::right * (horizontal * movementforwardSpeed));
}

void BeeControllertest::reflect(engine::ClassBuilder<BeeControllertest>& c) {
    c.field("UpForce", &BeeControllertest::UpForce);
    c.field("movementforwardSpeed", &BeeControllertest::movementforwardSpeed);
    c.field("tiltAmountForward", &BeeControllertest::tiltAmountForward);
    c.field("tiltVelocityForward", &BeeControllertest::tiltVelocityForward);
    c.field("EffectiveHeight", &BeeControllertest::EffectiveHeight);
    c.field("EngineForce", &BeeControllertest::EngineForce);
    c.field("Bee", &BeeControllertest::Bee);
    c.field("speedUp", &BeeControllertest::speedUp);
    c.field("speedDown", &BeeControllertest::speedDown);
    c.method("SpeedUpTrue", &BeeControllertest::SpeedUpTrue);
    c.method("SpeedUpFalse", &BeeControllertest::SpeedUpFalse);
    c.method("SpeedDownTrue", &BeeControllertest::SpeedDownTrue);
    c.method("SpeedDownFalse", &BeeControllertest::SpeedDownFalse);
}

ENGINE_REGISTER(BeeControllertest)
