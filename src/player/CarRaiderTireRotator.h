#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// Turns a vehicle's four tyres while told to, by a fixed step per frame.
class CarRaiderTireRotator : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CarTyres; // elements 0 to 3 turn

    void TyreRotationTrue() { tyresRotation = true; }
    void TyreRotationFalse() { tyresRotation = false; }

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<CarRaiderTireRotator>& c);

private:
    bool tyresRotation = false;
};
