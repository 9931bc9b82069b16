/*
 * Funnels the start, the numbered buttons and the scroll steps into SetActiveWeapon, which alone
 * checks the range and switches the objects. NextWeapon and PreviousWeapon move weaponIndex
 * themselves before handing it over, so the field can already hold the new index when the check
 * runs.
 */
#include "combat/WeaponSystem.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/weapon/Weapon.h"

#include <array>

namespace {
// Matched to the input's buttons when compiled: no name is made or searched for each frame.
constexpr std::array<engine::InputName, 9> numberedButtons{"Weapon 1", "Weapon 2", "Weapon 3",
                                                           "Weapon 4", "Weapon 5", "Weapon 6",
                                                           "Weapon 7", "Weapon 8", "Weapon 9"};
// Nothing in the game receives it; it is there for components that want to know.
constexpr const char* switchedMessage = "WeaponSwitched";
} // namespace

void WeaponSystem::onStart() {
    weaponIndex = startingWeaponIndex;
    SetActiveWeapon(weaponIndex);
}

void WeaponSystem::SetActiveWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(weapons.size())) {
        engine::Log::warning(
            "Tried to switch to a weapon that does not exist.  Make sure you have all the correct "
            "weapons in your weapons array.");
        return;
    }
    // Sent before any object is switched. After a numbered button weaponIndex still holds the old
    // index at this point; after a scroll step it already holds the new one.
    gameObject().sendMessageUpwards(switchedMessage);
    weaponIndex = index;
    engine::GameObject& chosen = *weapons[static_cast<size_t>(index)];
    if (auto* weapon = chosen.getComponentInChildren<engine::Weapon>(true)) weapon->stopBeam();
    for (const engine::Ref<engine::GameObject>& weapon : weapons)
        if (engine::GameObject* object = weapon.get()) object->setActive(false);
    // Must follow the loop, which has just switched off the chosen weapon with the rest. Choosing
    // the weapon already in hand therefore turns it off and on again.
    chosen.setActive(true);
}

void WeaponSystem::NextWeapon() {
    weaponIndex = weaponIndex + 1;
    // The cast keeps the sum signed: with no weapons the limit is -1, not a huge unsigned number.
    // With three weapons, 2 becomes 3 and wraps to 0.
    if (weaponIndex > static_cast<int>(weapons.size()) - 1) weaponIndex = 0;
    SetActiveWeapon(weaponIndex);
}

void WeaponSystem::PreviousWeapon() {
    weaponIndex = weaponIndex - 1;
    if (weaponIndex < 0) weaponIndex = static_cast<int>(weapons.size()) - 1;
    SetActiveWeapon(weaponIndex);
}

void WeaponSystem::onUpdate() {
    const uint32_t down = engine::Input::getButtonsDown(numberedButtons);
    // Bit i selects index i in rising order, so the highest existing weapon wins: bits 1 and 4
    // together end on index 4.
    for (size_t i = 0; i < numberedButtons.size(); ++i)
        if (down & (1u << i)) SetActiveWeapon(static_cast<int>(i));
    const float scroll = engine::Input::getAxis("Mouse ScrollWheel");
    if (scroll > 0.f) NextWeapon();
    if (scroll < 0.f) PreviousWeapon();
}

void WeaponSystem::reflect(engine::ClassBuilder<WeaponSystem>& c) {
    c.field("weapons", &WeaponSystem::weapons);
    c.field("startingWeaponIndex", &WeaponSystem::startingWeaponIndex);
    c.field("weaponIndex", &WeaponSystem::weaponIndex);
    c.method("SetActiveWeapon", &WeaponSystem::SetActiveWeapon);
    c.method("NextWeapon", &WeaponSystem::NextWeapon);
    c.method("PreviousWeapon", &WeaponSystem::PreviousWeapon);
}

ENGINE_REGISTER(WeaponSystem)
