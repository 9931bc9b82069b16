#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Widget.h"

#include <string>
#include <vector>

namespace engine {

// A button: while interactable, a click (press and release on it) runs its click bindings;
// pressing and releasing run the pointer-down and pointer-up bindings.
class Button : public Widget {
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    std::vector<Binding> onPointerDown;
    std::vector<Binding> onPointerUp;
    // Heard when a click runs the click bindings (hold controls without them stay quiet); empty: silent.
    std::string clickSound = "click";

    // Each returns false and does nothing when the button is not interactable or not active.
    bool press();
    bool release();
    bool click();
    bool isPressed() const { return pressed_; }

    static void reflect(ClassBuilder<Button>& c);

private:
    bool canReact() const;
    bool pressed_ = false;
};

} // namespace engine
