/*
 * Holds the player's hit points, shows them on a slider and ends the game when they run out.
 * ChangePlayerHealth puts smoke over the first person in PlayerController's list, applies the
 * signed amount, calls Die or caps the value, and last sets the bar. Die switches off the whole
 * hierarchy this object belongs to and then calls GameOver.
 */
#include "combat/PlayerHealth.h"

#include "combat/Health.h"
#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/weapon/DamageMessages.h"
#include "player/PlayerController.h"

namespace {
const engine::Vec3 smokeAbovePerson{0.f, 3.f, 0.f};
} // namespace

void PlayerHealth::onStart() {
    currentHealth = startingHealth;
}

void PlayerHealth::ChangePlayerHealth(float amount) {
    engine::GameObject& person = *PlayerController::instance->player.at(0);
    // A puff is made on each call, for healing as well as damage.
    engine::GameObject& puff = smoke.instantiate(&person);
    puff.transform().setPosition(person.transform().position() + smokeAbovePerson);
    puff.transform().setRotation(engine::identityRotation);

    currentHealth += amount;
    // At 10 health, a change of -25 leaves -15 and calls Die; dead then holds off a second death.
    if (currentHealth <= 0.f && !dead && canDie)
        Die();
    else if (currentHealth > maxHealth)
        currentHealth = maxHealth;
    HealthBar->setValue(calculateHealth());
}

void PlayerHealth::Die() {
    dead = true;
    engine::Log::message("Die");
    if (replaceWhenDead) Health::leaveBehind(deadReplacement, transform());
    if (makeExplosion) Health::leaveBehind(explosion, transform());
    if (isPlayer && deathCam) deathCam->setActive(true);
    // This component may sit below the top of its hierarchy, so the climb finds the topmost
    // parent; switching that off takes everything under it out of play.
    engine::GameObject* root = &gameObject();
    while (root->parent())
        root = root->parent();
    root->setActive(false);
    GameManager::instance->GameOver();
}

void PlayerHealth::reflect(engine::ClassBuilder<PlayerHealth>& c) {
    c.field("canDie", &PlayerHealth::canDie);
    c.field("startingHealth", &PlayerHealth::startingHealth);
    c.field("maxHealth", &PlayerHealth::maxHealth);
    c.field("currentHealth", &PlayerHealth::currentHealth);
    c.field("replaceWhenDead", &PlayerHealth::replaceWhenDead);
    c.field("deadReplacement", &PlayerHealth::deadReplacement);
    c.field("makeExplosion", &PlayerHealth::makeExplosion);
    c.field("explosion", &PlayerHealth::explosion);
    c.field("isPlayer", &PlayerHealth::isPlayer);
    c.field("deathCam", &PlayerHealth::deathCam);
    c.field("dead", &PlayerHealth::dead);
    c.field("smoke", &PlayerHealth::smoke);
    c.field("HealthBar", &PlayerHealth::HealthBar);
    c.method(engine::DamageMessages::changePlayerHealth, &PlayerHealth::ChangePlayerHealth);
    c.method("Die", &PlayerHealth::Die);
}

ENGINE_REGISTER(PlayerHealth)
