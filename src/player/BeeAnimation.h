#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// Tilts the bee's model with the joystick and spins its two propellers.
class BeeAnimation : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> props; // elements 0 and 1 spin
    float MaxRotation = 25.f;                           // degrees at full deflection

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<BeeAnimation>& c);

private:
    float x = 0.f; // last "Horizontal"
    float y = 0.f; // last "Vertical"
};
