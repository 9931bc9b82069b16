/*
 * Forwards press and release to a named input button, with a held flag linking the two.
 */
#include "platform/weapon/FireControl.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"

namespace engine {

void FireControl::press() {
    held_ = true;
    world().system<InputState>().pressButton(button);
}

void FireControl::release() {
    // Disabling a control that is not held stops here, sending no release for a button another
    // input may be holding.
    if (!held_) return;
    held_ = false;
    world().system<InputState>().releaseButton(button);
}

void FireControl::onDisable() {
    release();
}

void FireControl::reflect(ClassBuilder<FireControl>& c) {
    c.field("button", &FireControl::button);
    c.method("press", &FireControl::press);
    c.method("release", &FireControl::release);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::FireControl, "FireControl")
