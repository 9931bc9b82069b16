#pragma once

#include "platform/core/Reflect.h"

// Records whether the pointer is held down on its button; the button's pointer-down and pointer-up
// bindings call OnPointerDown and OnPointerUp.
class FixedButton : public engine::Behaviour {
public:
    bool Pressed = false;

    void OnPointerDown() { Pressed = true; }
    void OnPointerUp() { Pressed = false; }

    static void reflect(engine::ClassBuilder<FixedButton>& c);
};
