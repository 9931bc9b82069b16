#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// Keeps one of an ordered array of weapon objects active and switches between them: directly with
// the buttons "Weapon 1" to "Weapon 9", or a step forward or back with the scroll wheel, wrapping.
class WeaponSystem : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> weapons;
    int startingWeaponIndex = 0;
    int weaponIndex = 0;

    void SetActiveWeapon(int index);
    void NextWeapon();
    void PreviousWeapon();

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<WeaponSystem>& c);
};
