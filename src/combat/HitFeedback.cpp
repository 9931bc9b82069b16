#include "combat/HitFeedback.h"

#include "combat/ScreenMarker.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace {
constexpr const char* hitClip = "hit";
// Over the enemy's middle, where the tallest of them ends.
constexpr float numberHeight = 2.5f;

// The enemy a struck collider belongs to: the nearest object up its parents tagged "Enemy".
const engine::GameObject* enemyOf(const engine::GameObject& struck) {
    for (const engine::GameObject* at = &struck; at; at = at->parent())
        if (at->compareTag("Enemy")) return at;
    return nullptr;
}
} // namespace

void HitFeedback::onStart() {
    shotsSeen_.assign(weapons.size(), 0);
    for (size_t i = 0; i < weapons.size(); ++i)
        if (const engine::Weapon* weapon = weapons[i].get()) shotsSeen_[i] = weapon->shotsFired();
    rising_.assign(numbers.size(), Rising{});
    for (const auto& number : numbers)
        if (engine::GameObject* shown = number.get()) combat::ScreenMarker::show(*shown, false);
    if (engine::GameObject* marker = hitMarker.get()) combat::ScreenMarker::show(*marker, false);
}

void HitFeedback::onLateUpdate() {
    for (size_t i = 0; i < weapons.size() && i < shotsSeen_.size(); ++i)
        if (const engine::Weapon* weapon = weapons[i].get()) watch(i, *weapon);
    const float now = engine::Time::time();
    if (engine::GameObject* marker = hitMarker.get())
        combat::ScreenMarker::show(*marker, now - markerShownAt_ < markerSeconds);
    fadeNumbers(now);
}

void HitFeedback::watch(size_t index, const engine::Weapon& weapon) {
    const int fired = weapon.shotsFired();
    if (fired == shotsSeen_[index]) return;
    shotsSeen_[index] = fired;
    // Only the last of a frame's shots is known; one marker a frame is all the eye takes in anyway.
    if (const engine::GameObject* struck = weapon.lastStruck())
        if (const engine::GameObject* enemy = enemyOf(*struck)) showHit(*enemy, weapon.damage);
}

void HitFeedback::showHit(const engine::GameObject& enemy, float damage) {
    ++hitsShown_;
    markerShownAt_ = engine::Time::time();
    if (engine::AudioSource* tick = sound.get()) tick->playOneShot(hitClip);
    showNumber(enemy.transform().position() + engine::Vec3(0.f, numberHeight, 0.f), damage);
}

void HitFeedback::showNumber(const engine::Vec3& at, float damage) {
    if (numbers.empty()) return;
    const size_t slot = nextNumber_++ % numbers.size();
    engine::GameObject* number = numbers[slot].get();
    if (!number) return;
    rising_[slot] = {at, engine::Time::time()};
    number->transform().setPosition(at);
    if (auto* label = number->getComponent<engine::Text3D>())
        label->text = "-" + std::to_string(static_cast<int>(std::lround(std::abs(damage))));
}

void HitFeedback::fadeNumbers(float now) {
    for (size_t slot = 0; slot < numbers.size() && slot < rising_.size(); ++slot) {
        engine::GameObject* number = numbers[slot].get();
        if (!number || !combat::ScreenMarker::shown(*number)) continue;
        const float age = (now - rising_[slot].shownAt) / numberSeconds;
        if (age >= 1.f) {
            combat::ScreenMarker::show(*number, false);
            continue;
        }
        number->transform().setPosition(rising_[slot].from + engine::Vec3(0.f, numberRise * age, 0.f));
        if (auto* label = number->getComponent<engine::Text3D>()) label->color.a = 1.f - age * age;
    }
}

void HitFeedback::reflect(engine::ClassBuilder<HitFeedback>& c) {
    c.field("weapons", &HitFeedback::weapons);
    c.field("hitMarker", &HitFeedback::hitMarker);
    c.field("sound", &HitFeedback::sound);
    c.field("numbers", &HitFeedback::numbers);
    c.field("markerSeconds", &HitFeedback::markerSeconds);
    c.field("numberSeconds", &HitFeedback::numberSeconds);
    c.field("numberRise", &HitFeedback::numberRise);
}

ENGINE_REGISTER(HitFeedback)
