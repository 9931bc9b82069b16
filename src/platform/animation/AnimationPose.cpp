/*
 * Computes procedural poses and converts them to and from JSON. A pose holds optional parts;
 * sampling turns the parts present into a concrete offset, rotation, scale and tint, and blending
 * mixes two such samples. Absent parts stay absent through reading, merging and writing, and only
 * sampling fills in neutral values.
 */
#include "platform/animation/AnimationPose.h"

#include "platform/animation/DataReading.h"

#include <cmath>
#include <numbers>

namespace engine {

AnimationPose AnimationPose::overriddenBy(const AnimationPose& over) const {
    AnimationPose merged = *this;
    // A part is replaced whole, not combined: scale 2 overridden by scale 3 gives 3, not 6.
    if (over.scale) merged.scale = over.scale;
    if (over.spin) merged.spin = over.spin;
    if (over.bob) merged.bob = over.bob;
    if (over.flash) merged.flash = over.flash;
    return merged;
}

PoseSample AnimationPose::sample(float seconds, float phase) const {
    PoseSample out;
    if (scale) out.scale = *scale;
    if (spin) {
        // Wrapped per axis so that long-running spins keep their precision.
        const Vec3 turned{std::fmod(spin->x * seconds, 360.f), std::fmod(spin->y * seconds, 360.f),
                          std::fmod(spin->z * seconds, 360.f)};
        out.rotation = quatFromEuler(turned);
    }
    // One full sine per pass: the offset is 0 at phase 0, +bob at 0.25, 0 at 0.5 and -bob at 0.75,
    // so a looping state joins up without a jump.
    if (bob) out.offset.y = *bob * std::sin(2.f * std::numbers::pi_v<float> * phase);
    if (flash) out.flash = *flash;
    return out;
}

PoseSample AnimationPose::blend(const PoseSample& from, const PoseSample& to, float t) {
    // Clamped so a blend that overshoots its duration stops at the target instead of
    // extrapolating.
    t = std::fmin(std::fmax(t, 0.f), 1.f);
    PoseSample out;
    out.offset = glm::mix(from.offset, to.offset, t);
    out.rotation = glm::slerp(from.rotation, to.rotation, t);
    out.scale = glm::mix(from.scale, to.scale, t);
    out.flash = {
        from.flash.r + (to.flash.r - from.flash.r) * t, from.flash.g + (to.flash.g - from.flash.g) * t,
        from.flash.b + (to.flash.b - from.flash.b) * t, from.flash.a + (to.flash.a - from.flash.a) * t};
    return out;
}

void FieldCodec<AnimationPose>::read(const Json& j, AnimationPose& out, ReadContext& ctx) {
    using namespace reading;
    expectObject(j, {"scale", "spin", "bob", "flash"}, "a pose");
    AnimationPose pose;
    // A missing key leaves the optional empty rather than zero, which is what lets overriddenBy
    // tell "not given" from a given value.
    auto vector = [&](const char* key, std::optional<Vec3>& into) {
        if (!j.contains(key)) return;
        Vec3 value;
        at(key, [&] { FieldCodec<Vec3>::read(j[key], value, ctx); });
        into = value;
    };
    vector("scale", pose.scale);
    vector("spin", pose.spin);
    if (j.contains("bob")) pose.bob = numberOr(j, "bob", 0.f);
    if (j.contains("flash")) {
        Color color;
        at("flash", [&] { FieldCodec<Color>::read(j["flash"], color, ctx); });
        pose.flash = color;
    }
    out = pose;
}

Json FieldCodec<AnimationPose>::write(const AnimationPose& pose) {
    Json out = Json::object();
    if (pose.scale) out["scale"] = FieldCodec<Vec3>::write(*pose.scale);
    if (pose.spin) out["spin"] = FieldCodec<Vec3>::write(*pose.spin);
    if (pose.bob) out["bob"] = jsonNumber(*pose.bob);
    if (pose.flash) out["flash"] = FieldCodec<Color>::write(*pose.flash);
    return out;
}

} // namespace engine
