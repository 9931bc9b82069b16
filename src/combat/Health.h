#pragma once

#include "platform/core/Reflect.h"

// Hit points of an enemy, of the player's hierarchy or of any object that takes damage.
class Health : public engine::Behaviour {
public:
    bool canDie = true;
    float startingHealth = 100.f;
    float maxHealth = 100.f;
    float currentHealth = 0.f;
    bool dead = false;

    void onStart() override;

    static void reflect(engine::ClassBuilder<Health>& c);
};
