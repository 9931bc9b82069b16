/*
 * Keeps an object's hit points and carries out its death. A change goes through ChangeHealth,
 * which adds the signed amount, redraws the display that fits the object's tag and then either
 * calls Die or caps the value at maxHealth. An object tagged "Enemy" fills a bar found through the
 * GameManager's list, while "Player" and "Stone" share the hero's label and tint and end the game
 * when killed. The dead flag keeps ChangeHealth from starting a second death, and Die finishes by
 * switching the object off.
 */
#include "combat/Health.h"

#include "level/GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/weapon/DamageMessages.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float hitPanelSeconds = 0.5f;
} // namespace

void Health::leaveBehind(const engine::Prefab& prefab, const engine::Transform& at) {
    engine::GameObject& copy = prefab.instantiate();
    copy.transform().setPosition(at.position());
    copy.transform().setRotation(at.rotation());
}

void Health::onStart() {
    // Whatever currentHealth held before the start is replaced here.
    currentHealth = startingHealth;
    if (sidesWithPlayer() && PlayerHealthText) showPlayerHealth();
}

void Health::showPlayerHealth() {
    if (PlayerSlider) PlayerSlider->fillAmount = calculateHealth();
    engine::Text* label = PlayerHealthText.get();
    if (!label) return;
    // ChangeHealth draws before it caps, so the ratio may lie outside 0 to 1: 120 of 100 prints
    // 100%, and -20 prints 0%. Rounding also prints 0% for 0.4 of 100, though that is still alive.
    const int percent = static_cast<int>(std::lround(std::clamp(calculateHealth(), 0.f, 1.f) * 100.f));
    label->text =
        world().system<engine::Localization>().text(healthPhrase) + " " + std::to_string(percent) + "%";
}

bool Health::sidesWithPlayer() const {
    return gameObject().compareTag("Player") || gameObject().compareTag("Stone");
}

void Health::updateEnemyBar() {
    obj = nullptr;
    // The object's name is the link to its bar; the first entry with that name is taken.
    for (const auto& entry : GameManager::instance->list)
        if (entry && entry->name() == gameObject().name()) {
            obj = entry;
            break;
        }
    // An enemy without a matching entry (or an entry without its bar) simply has no bar to fill.
    engine::GameObject* entry = obj.get();
    if (!entry || entry->childCount() == 0 || entry->child(0).childCount() == 0) return;
    if (auto* bar = entry->child(0).child(0).getComponent<engine::Image>())
        bar->fillAmount = calculateHealth();
    // The entry goes at zero health whatever canDie says, as this runs before a death is
    // considered.
    if (calculateHealth() <= 0.f) entry->setActive(false);
}

void Health::ChangeHealth(float amount) {
    currentHealth += amount;
    if (gameObject().compareTag("Enemy")) updateEnemyBar();
    if (sidesWithPlayer()) {
        showPlayerHealth();
        // Worked out before Die sets dead, so that a hit on something already dead does not call
        // GameOver again.
        const bool kills = calculateHealth() <= 0.f && !dead && canDie;
        // A killing hit switches this object off, which would end its routines with the tint still
        // on: the level's manager, which outlives the hero, then times the tint instead.
        engine::Behaviour* timer = this;
        if (kills && GameManager::instance) timer = GameManager::instance.get();
        timer->startRoutine(hitPanelAnim(hitPanelSeconds), "hitPanelAnim");
        if (kills) GameManager::instance->GameOver();
    }
    // Returning here leaves a dead object's health at or below zero, such as 30 - 50 = -20; only
    // the upper end is capped.
    if (currentHealth <= 0.f && !dead && canDie) {
        Die();
        return;
    }
    if (currentHealth > maxHealth) currentHealth = maxHealth;
}

void Health::Die() {
    // Set first, so that a further fatal ChangeHealth does not come back here.
    dead = true;
    engine::Log::message("Die");
    world().system<engine::AudioSystem>().play({.clip = deathSound,
                                                .spatial = true,
                                                .at = transform().position(),
                                                .nearDistance = 10.f,
                                                .farDistance = 150.f});
    if (replaceWhenDead) leaveBehind(deadReplacement, transform());
    if (makeExplosion) leaveBehind(explosion, transform());
    if (isPlayer && deathCam) deathCam->setActive(true);
    gameObject().setActive(false);
}

// The panel goes off again only if the behaviour that started the routine still runs it after the
// wait.
engine::Routine Health::hitPanelAnim(float time) {
    Hitpanel->setActive(true);
    co_await engine::waitSeconds(time);
    Hitpanel->setActive(false);
}

void Health::reflect(engine::ClassBuilder<Health>& c) {
    c.field("canDie", &Health::canDie);
    c.field("startingHealth", &Health::startingHealth);
    c.field("maxHealth", &Health::maxHealth);
    c.field("currentHealth", &Health::currentHealth);
    c.field("replaceWhenDead", &Health::replaceWhenDead);
    c.field("deadReplacement", &Health::deadReplacement);
    c.field("makeExplosion", &Health::makeExplosion);
    c.field("explosion", &Health::explosion);
    c.field("deathSound", &Health::deathSound);
    c.field("isPlayer", &Health::isPlayer);
    c.field("deathCam", &Health::deathCam);
    c.field("dead", &Health::dead);
    c.field("smoke", &Health::smoke);
    c.field("enemyhealthSlider", &Health::enemyhealthSlider);
    c.field("PlayerSlider", &Health::PlayerSlider);
    c.field("PlayerHealthText", &Health::PlayerHealthText);
    c.field("healthPhrase", &Health::healthPhrase);
    c.field("obj", &Health::obj);
    c.field("Hitpanel", &Health::Hitpanel);
    c.method(engine::DamageMessages::changeHealth, &Health::ChangeHealth);
    c.method("Die", &Health::Die);
    c.method("hitPanelAnim", &Health::hitPanelAnim);
}

ENGINE_REGISTER(Health)
