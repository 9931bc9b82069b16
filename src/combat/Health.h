#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

// Hit points of an enemy, of the player's hierarchy or of any object that takes damage. Damage
// arrives as the named message ChangeHealth with a negative amount.
class Health : public engine::Behaviour {
public:
    bool canDie = true;
    float startingHealth = 100.f;
    float maxHealth = 100.f;
    float currentHealth = 0.f;
    bool replaceWhenDead = false;
    engine::Prefab deadReplacement;
    bool makeExplosion = false;
    engine::Prefab explosion;
    bool isPlayer = false;
    engine::Ref<engine::GameObject> deathCam;
    bool dead = false;
    engine::Prefab smoke;
    engine::Ref<engine::Slider> enemyhealthSlider;
    engine::Ref<engine::Image> PlayerSlider;
    // The hero's health in per cent on its bar, after the phrase `healthPhrase` ("HP 80%").
    engine::Ref<engine::Text> PlayerHealthText;
    std::string healthPhrase = "ui.hp";
    engine::Ref<engine::GameObject> obj;
    engine::Ref<engine::GameObject> Hitpanel;
    std::string deathSound = "explosion"; // heard where it dies; empty: silent

    void onStart() override;
    void ChangeHealth(float amount);
    void Die();
    engine::Routine hitPanelAnim(float time);

    static void reflect(engine::ClassBuilder<Health>& c);
    // Leaves a copy of `prefab` where `at` stands (a replacement or an explosion at a death).
    static void leaveBehind(const engine::Prefab& prefab, const engine::Transform& at);

private:
    float calculateHealth() const { return currentHealth / maxHealth; }
    void updateEnemyBar();
    void showPlayerHealth();
    bool sidesWithPlayer() const;
};
