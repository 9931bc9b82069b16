#pragma once

#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

#include <vector>

// Turns the raider vehicle's tyres every frame, the front pair one way and the rear pair the other.
class RaiderTireRotator : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CarTyres; // elements 0 to 3
    // The vehicle's beam gun, firing from the first frame on.
    engine::Ref<engine::Weapon> BeamGun;

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<RaiderTireRotator>& c);
};
