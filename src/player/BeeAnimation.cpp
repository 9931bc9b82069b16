/*
 * Poses the bee from the joystick on each update and turns its propellers by an angle scaled to
 * the frame time, so their rate does not depend on the frame rate.
 */
#include "player/BeeAnimation.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {
constexpr float propellerDegreesPerSecond = 5000.f;
} // namespace

void BeeAnimation::onUpdate() {
    x = engine::Input::getAxis("Horizontal");
    y = engine::Input::getAxis("Vertical");
    const float heading = transform().localEulerAngles().y;
    // The angles are set, not added, so the model levels out when the axes return to zero; with
    // MaxRotation 25 and x at 0.5 the first angle is -12.5.
    transform().setLocalEulerAngles({-MaxRotation * x, heading, MaxRotation * y});
    const float spin = propellerDegreesPerSecond * engine::Time::deltaTime();
    // at(): a scene with fewer than two propellers gets an error line, not a stray write.
    props.at(0)->transform().rotate(engine::axes::up, spin);
    props.at(1)->transform().rotate(engine::axes::up, spin);
}

void BeeAnimation::reflect(engine::ClassBuilder<BeeAnimation>& c) {
    c.field("props", &BeeAnimation::props);
    c.field("x", &BeeAnimation::x);
    c.field("y", &BeeAnimation::y);
    c.field("MaxRotation", &BeeAnimation::MaxRotation);
}

ENGINE_REGISTER(BeeAnimation)
