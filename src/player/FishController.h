#pragma once

#include "platform/core/Reflect.h"

// Steers the swimming form. (First cut: the steering itself is being built.)
class FishController : public engine::Behaviour {
public:
    bool speedUp = false;
    bool speedDown = false;

    void SpeedUpTrue() { speedUp = true; }
    void SpeedUpFalse() { speedUp = false; }
    void SpeedDownTrue() { speedDown = true; }
    void SpeedDownFalse() { speedDown = false; }

    static void reflect(engine::ClassBuilder<FishController>& c);
};
