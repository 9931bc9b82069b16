#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Slider.h"

// The player's own health, with its bar; its death ends the game. Damage arrives as the named
// message ChangePlayerHealth with a negative amount.
class PlayerHealth : public engine::Behaviour {
public:
    bool canDie = true;
    float startingHealth = 100.f;
    float maxHealth = 100.f;
    bool replaceWhenDead = false;
    engine::Prefab deadReplacement;
    bool makeExplosion = false;
    engine::Prefab explosion;
    bool isPlayer = false;
    engine::Ref<engine::GameObject> deathCam;
    bool dead = false;
    engine::Prefab smoke;
    engine::Ref<engine::Slider> HealthBar;

    void onStart() override;
    void ChangePlayerHealth(float amount);
    void Die();
    float health() const { return currentHealth; }

    static void reflect(engine::ClassBuilder<PlayerHealth>& c);

private:
    float calculateHealth() const { return currentHealth / maxHealth; }
    float currentHealth = 0.f;
};
