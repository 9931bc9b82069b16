#pragma once

#include "platform/core/Reflect.h"

#include <vector>

// The volume around the open sea: the hero entering it as anything but the bee ends the level; the
// bee flying in is held up instead. Armed while both it and its object's box collider are enabled.
class PlayerChecker : public engine::Behaviour {
public:
    static engine::Ref<PlayerChecker> instance;

    std::vector<engine::Ref<engine::GameObject>> player; // the forms in slot order; only the bee is used

    // Computed like PlayerController's; nothing reads it.
    engine::Ref<engine::GameObject> ActiveGameObject() const;

    // Switches the component and its object's box collider together, as arming always does.
    void setArmed(bool armed);

    void onCreate() override;
    void onTriggerEntered(engine::Collider& other) override;

    static void reflect(engine::ClassBuilder<PlayerChecker>& c);

private:
    engine::Routine TurnOnGravityOfFish();
};
