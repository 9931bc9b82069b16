/*
 * Watches the weapons' shot counters and shows a marker, a sound and a floating number when a new
 * shot has struck an enemy. Every late update compares the counters with the values last seen; a
 * hit flows from watch through showHit to showNumber, and fadeNumbers then moves and fades the
 * numbers in use. The vectors shotsSeen_, rising_ and numbers_ run parallel to weapons and
 * numbers, so an index ties them together. onStart has to size the first two, as later loops stop
 * at the shorter list.
 */
#include "combat/HitFeedback.h"

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace {
constexpr const char* hitClip = "hit";
// Over the enemy's middle, where the tallest of them ends.
constexpr float numberHeight = 2.5f;

// The enemy a struck collider belongs to: the nearest object up its parents tagged "Enemy".
const engine::GameObject* enemyOf(const engine::GameObject& struck) {
    // The struck object itself is tried first, so a collider on the tagged object counts too.
    for (const engine::GameObject* at = &struck; at; at = at->parent())
        if (at->compareTag("Enemy")) return at;
    return nullptr;
}
} // namespace

void HitFeedback::onStart() {
    // Starting from the present counts keeps shots fired before this point from being reported as
    // hits.
    shotsSeen_.assign(weapons.size(), 0);
    for (size_t i = 0; i < weapons.size(); ++i)
        if (const engine::Weapon* weapon = weapons[i].get()) shotsSeen_[i] = weapon->shotsFired();
    rising_.assign(numbers.size(), Rising{});
    bindMarkers();
    for (combat::MarkerParts& number : numbers_)
        if (number.object()) number.show(false);
    if (hitMarker_.object()) hitMarker_.show(false);
}

// The markers' parts are found once; only a change of the fields finds them again.
void HitFeedback::bindMarkers() {
    hitMarker_.bind(hitMarker.get());
    numbers_.resize(numbers.size());
    for (size_t slot = 0; slot < numbers.size(); ++slot)
        bindNumber(slot);
}

combat::MarkerParts& HitFeedback::bindNumber(size_t slot) {
    numbers_[slot].bind(numbers[slot].get());
    return numbers_[slot];
}

void HitFeedback::onLateUpdate() {
    for (size_t i = 0; i < weapons.size() && i < shotsSeen_.size(); ++i)
        if (const engine::Weapon* weapon = weapons[i].get()) watch(i, *weapon);
    const float now = engine::Time::time();
    hitMarker_.bind(hitMarker.get());
    // markerShownAt_ begins far in the past, so the marker stays hidden until the first hit; a hit
    // at 10.0 s shows it until 10.2 s with the default markerSeconds.
    if (hitMarker_.object()) hitMarker_.show(now - markerShownAt_ < markerSeconds);
    fadeNumbers(now);
}

void HitFeedback::watch(size_t index, const engine::Weapon& weapon) {
    const int fired = weapon.shotsFired();
    if (fired == shotsSeen_[index]) return;
    // Stored before the strike is looked at, so a miss is used up too and not examined again next
    // frame.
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
    // Takes the slots in turn: with three numbers the hits use 0, 1, 2, 0, and the fourth takes
    // over the oldest even if it is still rising.
    const size_t slot = nextNumber_++ % numbers.size();
    engine::GameObject* number = numbers[slot].get();
    if (!number || slot >= rising_.size()) return;
    rising_[slot] = {at, engine::Time::time()};
    number->transform().setPosition(at);
    numbers_.resize(numbers.size());
    // The sign of damage is dropped, so 25 and -25 both print "-25".
    if (engine::Text3D* label = bindNumber(slot).label())
        label->text = "-" + std::to_string(static_cast<int>(std::lround(std::abs(damage))));
}

void HitFeedback::fadeNumbers(float now) {
    numbers_.resize(numbers.size());
    for (size_t slot = 0; slot < numbers_.size() && slot < rising_.size(); ++slot) {
        // Only a number shown here rises; the others stay hidden.
        if (rising_[slot].shownAt < 0.f) continue;
        combat::MarkerParts& parts = bindNumber(slot);
        engine::GameObject* number = parts.object();
        if (!number || !parts.shown()) continue;
        // With the defaults, 0.4 s gives age 0.5: the number stands 0.75 m up with alpha 1 - 0.25
        // = 0.75. A reused number gets its alpha back here, in the same late update as its hit.
        const float age = (now - rising_[slot].shownAt) / numberSeconds;
        if (age >= 1.f) {
            parts.show(false);
            rising_[slot].shownAt = -1.f;
            continue;
        }
        number->transform().setPosition(rising_[slot].from + engine::Vec3(0.f, numberRise * age, 0.f));
        if (engine::Text3D* label = parts.label()) label->color.a = 1.f - age * age;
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
