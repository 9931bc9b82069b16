/*
 * Turns a finger's path into two input axes: press fixes the origin, drag turns the distance from
 * it into the knob, and release zeroes the knob. Each of them, once accepted, publishes axes() to
 * the InputState. A drag without an accepted press changes nothing.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace engine {

bool Joystick::press(glm::vec2 origin) {
    if (!canReact()) return false;
    held_ = true;
    origin_ = origin;
    knob_ = glm::vec2(0.f);
    publish();
    return true;
}

bool Joystick::drag(glm::vec2 pixels, float pixelsPerUnit) {
    if (!held_ || !canReact()) return false;
    const float reach = radius * pixelsPerUnit;
    // The reach divides below, so a zero, negative or non-finite one leaves the knob as it was.
    if (!(reach > 0.f) || !std::isfinite(reach)) return false;
    // Screen y grows downwards; pushing the stick up walks forwards.
    glm::vec2 offset((pixels.x - origin_.x) / reach, (origin_.y - pixels.y) / reach);
    const float length = glm::length(offset);
    if (!std::isfinite(length)) return false;
    if (length > 1.f) offset /= length;
    knob_ = offset;
    publish();
    return true;
}

void Joystick::release() {
    // A stick that is not held leaves the axes alone, also when it is disabled.
    if (!held_) return;
    held_ = false;
    knob_ = glm::vec2(0.f);
    publish();
}

glm::vec2 Joystick::axes() const {
    const float length = glm::length(knob_);
    // The cap of 0.95 keeps the divisor 1 - zone above 0. With a zone of 0.15, a length of 0.575
    // gives 0.425 / 0.85 = 0.5.
    const float zone = std::clamp(deadZone, 0.f, 0.95f);
    if (length <= zone) return glm::vec2(0.f);
    return knob_ / length * ((length - zone) / (1.f - zone));
}

void Joystick::publish() const {
    InputState& input = world().system<InputState>();
    const glm::vec2 value = axes();
    input.setAxis(horizontalAxis, value.x);
    input.setAxis(verticalAxis, value.y);
}

void Joystick::onDisable() {
    // A hidden stick must not keep the hero walking.
    release();
}

void Joystick::reflect(ClassBuilder<Joystick>& c) {
    c.base<Widget>();
    c.field("radius", &Joystick::radius);
    c.field("deadZone", &Joystick::deadZone);
    c.field("horizontalAxis", &Joystick::horizontalAxis);
    c.field("verticalAxis", &Joystick::verticalAxis);
    c.field("interactable", &Joystick::interactable);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Joystick, "Joystick")
