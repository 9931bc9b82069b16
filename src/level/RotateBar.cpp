/*
 * Scales the turn by the frame's duration, so the spin keeps its pace at any frame rate.
 */
#include "level/RotateBar.h"

#include "platform/core/Time.h"

void RotateBar::onUpdate() {
    transform().rotate({0.f, 0.f, speed * engine::Time::deltaTime()});
}

void RotateBar::reflect(engine::ClassBuilder<RotateBar>& c) {
    c.field("speed", &RotateBar::speed);
}

ENGINE_REGISTER(RotateBar)
