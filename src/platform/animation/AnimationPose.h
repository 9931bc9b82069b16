#pragma once

#include "platform/core/Color.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <optional>

namespace engine {

// Where a pose puts the model at one moment, relative to its object: what the renderer applies.
struct PoseSample {
    Vec3 offset{0.f};
    Quat rotation{identityRotation};
    Vec3 scale{1.f};
    // A tint over the material colour; alpha is its strength (0: none).
    Color flash{1.f, 1.f, 1.f, 0.f};

    friend bool operator==(const PoseSample&, const PoseSample&) = default;
};

// The procedural pose of an animation state or clip, as scene data gives it:
// {"scale": [x, y, z], "spin": [x, y, z] degrees a second, "bob": height, "flash": [r, g, b, a]}.
// Every part is optional, so that a pose set can override some parts of a state's pose only.
class AnimationPose {
public:
    std::optional<Vec3> scale;
    std::optional<Vec3> spin;
    std::optional<float> bob;
    std::optional<Color> flash;

    // This pose with the parts that `over` gives replaced.
    AnimationPose overriddenBy(const AnimationPose& over) const;
    // The pose `seconds` into a state whose pass is `phase` (0..1) done: the spin turns with time,
    // the bob rises and falls once a pass.
    PoseSample sample(float seconds, float phase) const;
    static PoseSample blend(const PoseSample& from, const PoseSample& to, float t);

    friend bool operator==(const AnimationPose&, const AnimationPose&) = default;
};

template <> struct FieldCodec<AnimationPose> {
    static void read(const Json& j, AnimationPose& out, ReadContext& ctx);
    static Json write(const AnimationPose& pose);
    static void remap(AnimationPose&, const RemapContext&) {}
};

} // namespace engine
