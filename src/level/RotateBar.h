#pragma once

#include "platform/core/Reflect.h"

// Spins a loading indicator about its own z axis.
class RotateBar : public engine::Behaviour {
public:
    float speed = 3.f;
    void onUpdate() override;
    static void reflect(engine::ClassBuilder<RotateBar>& c);
};
