/*
 * Turns its own object by speed times the frame's length: at 20, a 0.05 s frame adds 1 degree.
 */
#include "player/HeliCopterPropRotator.h"

#include "platform/core/Time.h"

void HeliCopterPropRotator::onUpdate() {
    transform().rotate(engine::axes::up, speed * engine::Time::deltaTime());
}

void HeliCopterPropRotator::reflect(engine::ClassBuilder<HeliCopterPropRotator>& c) {
    c.field("speed", &HeliCopterPropRotator::speed);
}

ENGINE_REGISTER(HeliCopterPropRotator)
