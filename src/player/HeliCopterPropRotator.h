#pragma once

#include "platform/core/Reflect.h"

// Spins a rotor about its own up axis at a steady rate, whatever the frame rate.
class HeliCopterPropRotator : public engine::Behaviour {
public:
    float speed = 20.f; // degrees per second

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<HeliCopterPropRotator>& c);
};
