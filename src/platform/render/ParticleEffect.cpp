/*
 * Computes an effect's puffs as a pure function of its fields and an age in seconds. onEnable
 * stores the start time, age() measures from it, and puffsAt hands an age to the burst or the
 * bubbles according to kind. Variety between puffs comes from their index, so the same age gives
 * the same puffs. Puffs are appended to the caller's vector, which is not cleared here.
 */
#include "platform/render/ParticleEffect.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Caps one call's puffs. Spacing uses the capped number, so a count of 1000 still covers the whole
// sphere with 256.
constexpr int maxPuffs = 256;
// Spreads the puffs evenly without any randomness: the golden angle and its fraction.
constexpr float goldenAngle = 2.39996323f;
constexpr float goldenFraction = 0.61803399f;

float fraction(float v) {
    return v - std::floor(v);
}

Color mixed(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

void ParticleEffect::onEnable() {
    startedAt_ = Time::time();
}

float ParticleEffect::age() const {
    return std::max(0.f, Time::time() - startedAt_);
}

void ParticleEffect::puffsAt(float age, std::vector<Puff>& out) const {
    // Written as a negation so that a NaN duration is refused too; both kinds divide by duration.
    if (!(duration > 0.f) || count <= 0) return;
    if (kind == "explosion") burst(age, out);
    if (kind == "bubbles") bubbles(age, out);
}

void ParticleEffect::burst(float age, std::vector<Puff>& out) const {
    const float t = age / duration;
    if (t >= 1.f) return;
    const int n = std::min(count, maxPuffs);
    const float reach = 1.f - (1.f - t) * (1.f - t); // fast out, slowing down
    const Color flash{1.f, 0.95f, 0.8f, 1.f};
    const Color smoke{0.25f, 0.24f, 0.23f, 0.f};
    for (int i = 0; i < n; ++i) {
        // Directions on a sphere, each puff going its own share of the way.
        const float up = 1.f - 2.f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float around = goldenAngle * static_cast<float>(i);
        const float flat = std::sqrt(std::max(0.f, 1.f - up * up));
        const float share = 0.55f + 0.45f * fraction(static_cast<float>(i) * goldenFraction);
        const Vec3 direction(flat * std::cos(around), up, flat * std::sin(around));
        Puff puff;
        puff.offset = direction * (radius * share * reach);
        puff.width = size * (0.6f + 1.4f * t) * (1.2f - 0.4f * share);
        // Both ramps meet at the plain color at t = 0.2; at t = 0.6 the puff is halfway to smoke.
        puff.color = t < 0.2f ? mixed(flash, color, t / 0.2f) : mixed(color, smoke, (t - 0.2f) / 0.8f);
        // Replaces the mixed alpha; the factor 1.2 keeps an opaque color at full alpha until t =
        // 1/6.
        puff.color.a = std::clamp(color.a * (1.f - t) * 1.2f, 0.f, 1.f);
        out.push_back(puff);
    }
}

void ParticleEffect::bubbles(float age, std::vector<Puff>& out) const {
    const int n = std::min(count, maxPuffs);
    for (int i = 0; i < n; ++i) {
        // With 4 bubbles the phases are 0, 0.25, 0.5 and 0.75, so they are already spread over the
        // height at age 0.
        const float phase = static_cast<float>(i) / static_cast<float>(n);
        const float rise = fraction(age / duration + phase);
        const float wobble = goldenAngle * static_cast<float>(i) + age * 4.f;
        const float spread = 0.15f * radius * (0.3f + fraction(static_cast<float>(i) * goldenFraction));
        Puff puff;
        puff.offset = Vec3(spread * std::cos(wobble), radius * rise, spread * std::sin(wobble));
        puff.width = size * (0.5f + 0.6f * rise);
        puff.color = color;
        // Fades over the last quarter of the rise (0.4 of the alpha at rise 0.9), so the jump back
        // to the bottom is not seen.
        puff.color.a = color.a * std::min(1.f, 4.f * (1.f - rise));
        out.push_back(puff);
    }
}

void ParticleEffect::reflect(ClassBuilder<ParticleEffect>& c) {
    c.field("kind", &ParticleEffect::kind);
    c.field("color", &ParticleEffect::color);
    c.field("count", &ParticleEffect::count);
    c.field("size", &ParticleEffect::size);
    c.field("radius", &ParticleEffect::radius);
    c.field("duration", &ParticleEffect::duration);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::ParticleEffect, "ParticleEffect")
