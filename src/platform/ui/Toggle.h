#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Widget.h"

#include <string>
#include <vector>

namespace engine {

class ToggleGroup;

// An on/off switch. In a group, switching one on switches the others of the group off.
class Toggle : public Widget {
public:
    bool isOn = false;
    bool interactable = true;
    Ref<ToggleGroup> group;
    std::vector<Binding> onValueChanged;
    std::string clickSound = "click"; // heard when a player clicks it; empty: silent

    void setIsOn(bool on);
    // A player's click: flips the toggle (a grouped toggle that is on stays on unless the group
    // allows switching off).
    bool click();

    static void reflect(ClassBuilder<Toggle>& c);
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    static void reflect(ClassBuilder<ToggleGroup>& c);
};

} // namespace engine
