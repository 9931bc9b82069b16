#pragma once

#include "platform/core/Reflect.h"

#include <string>

namespace engine {

// An on-screen control that holds an input button while the pointer is down on it, so that touch
// and the keyboard or mouse fire through the same input ("Fire" by default). Bind its press and
// release to the widget's pointer-down and pointer-up actions. Switching it off lets go.
class FireControl : public Behaviour {
public:
    std::string button = "Fire";

    void press();
    void release();
    bool isHeld() const { return held_; }

    void onDisable() override;

    static void reflect(ClassBuilder<FireControl>& c);

private:
    bool held_ = false;
};

} // namespace engine
