/*
 * Turns pointer events into runs of the bound actions. press() and release() share the pressed_
 * flag, while click() neither reads nor changes it.
 */
#include "platform/ui/Button.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {

bool Button::canReact() const {
    return interactable && isActiveAndEnabled();
}

bool Button::press() {
    if (!canReact()) return false;
    // Set before the bindings run, because one of them may destroy this button.
    pressed_ = true;
    invokeAll(onPointerDown);
    return true;
}

bool Button::release() {
    // Tests the flag and not canReact(), so a button disabled while held still runs its pointer-up
    // bindings.
    if (!pressed_) return false;
    pressed_ = false;
    invokeAll(onPointerUp);
    return true;
}

bool Button::click() {
    if (!canReact()) return false;
    if (!onClick.empty()) world().system<AudioSystem>().play({.clip = clickSound, .volume = 0.8f});
    invokeAll(onClick);
    return true;
}

void Button::reflect(ClassBuilder<Button>& c) {
    c.base<Widget>();
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::onClick);
    c.field("onPointerDown", &Button::onPointerDown);
    c.field("onPointerUp", &Button::onPointerUp);
    c.field("clickSound", &Button::clickSound);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Button, "Button")
