#pragma once

#include "platform/animation/AnimationPose.h"
#include "platform/core/Arg.h"
#include "platform/core/FieldCodec.h"

#include <string>
#include <vector>

namespace engine {

// A named method called when a clip's playback passes `time` seconds.
struct AnimationEvent {
    float time = 0.f;
    std::string method;
    Arg arg;
    friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
};

// A clip of the clip player: a length, whether it loops, a procedural pose and timed events
// (kept sorted by time, events at the same time in file order).
class AnimationClip {
public:
    std::string name;
    float length = 1.f; // seconds
    bool loop = false;
    AnimationPose pose;
    std::vector<AnimationEvent> events;

    friend bool operator==(const AnimationClip&, const AnimationClip&) = default;
};

// Scene form: {"name": "fire", "length": 0.8, "loop": true, "pose": {...},
//              "events": [{"time": 0.1, "method": "fire"}, {"time": 0.7, "method": "Hit", "arg": 5}]}.
// A negative length, a looping clip without length, or an event outside 0..length is refused.
template <> struct FieldCodec<AnimationClip> {
    static void read(const Json& j, AnimationClip& out, ReadContext& ctx);
    static Json write(const AnimationClip& clip);
    static void remap(AnimationClip&, const RemapContext&) {}
};

} // namespace engine
