#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// Turns the raider vehicle's tyres every frame, the front pair one way and the rear pair the other.
class RaiderTireRotator : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CarTyres; // elements 0 to 3
    // The vehicle's beam gun. Switching its firing on before the first frame comes with the weapon
    // component; until then the object is only held.
    engine::Ref<engine::GameObject> BeamGun;

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<RaiderTireRotator>& c);
};
