/*
 * Flips a switch and keeps its group exclusive. A click passes through setIsOn, which switches the
 * group's other toggles off through the same method, so their bindings run before those of the
 * toggle that came on.
 */
#include "platform/ui/Toggle.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    // No change, no bindings: setting the same state twice notifies once.
    if (isOn == on) return;
    isOn = on;
    if (on && group) {
        // The group holds its toggles whether or not their panel is showing.
        ToggleGroup* mine = group.get();
        // Collected first and switched off afterwards, because the bindings that run then may
        // change the objects being walked; a Ref that has become empty is skipped.
        std::vector<Ref<Toggle>> others;
        world().forEachObject([&](GameObject& object) {
            for (Toggle* other : object.getComponents<Toggle>())
                if (other != this && other->group.get() == mine && other->isOn) others.emplace_back(other);
        });
        for (const Ref<Toggle>& other : others)
            if (other) other->setIsOn(false);
    }
    invokeAll(onValueChanged);
}

bool Toggle::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    world().system<AudioSystem>().play({.clip = clickSound, .volume = 0.8f});
    // The click still sounds and counts as handled, though the toggle stays on.
    if (isOn && group && !group->allowSwitchOff) return true;
    setIsOn(!isOn);
    return true;
}

void Toggle::reflect(ClassBuilder<Toggle>& c) {
    c.base<Widget>();
    c.field("isOn", &Toggle::isOn);
    c.field("interactable", &Toggle::interactable);
    c.field("group", &Toggle::group);
    c.field("onValueChanged", &Toggle::onValueChanged);
    c.field("clickSound", &Toggle::clickSound);
}

void ToggleGroup::reflect(ClassBuilder<ToggleGroup>& c) {
    c.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Toggle, "Toggle")
ENGINE_REGISTER_AS(engine::ToggleGroup, "ToggleGroup")
