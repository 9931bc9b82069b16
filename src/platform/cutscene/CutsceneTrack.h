#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class SignalReceiver;

// One keyed pose of a transform or camera track. The ease shapes the way into this key from the one
// before it. A camera key turns either by `rotation` or towards a `lookAt` point.
struct CutsceneKey {
    float time = 0.f;
    Vec3 position{0.f};
    std::optional<Quat> rotation;
    std::optional<Vec3> lookAt;
    std::optional<float> fieldOfView;
    Ease ease = Ease::Linear;
};

// A named signal sent to the track's receiver when playback passes its time.
struct CutsceneSignal {
    float time = 0.f;
    std::string name;
};

// A pose sampled from keys.
struct CutscenePose {
    Vec3 position{0.f};
    std::optional<Quat> rotation;
    std::optional<float> fieldOfView;
};

// One track of a cut-scene.
//  - activation: `object` is active from `from` until `to` (to the end and after when `to` is left out)
//    and inactive outside that span.
//  - transform: moves `object` through its keys (world poses, or local ones with "local": true).
//  - camera: the poses the main camera takes while a camera driver lets the cut-scene steer it.
//  - signal: sends its signals to the SignalReceiver on `receiver`.
struct CutsceneTrack {
    enum class Kind { Activation, Transform, Camera, Signal };
    Kind kind = Kind::Activation;
    Ref<GameObject> object;
    float from = 0.f;
    std::optional<float> to;
    bool local = false;
    std::vector<CutsceneKey> keys; // sorted by time
    Ref<SignalReceiver> receiver;
    std::vector<CutsceneSignal> signals; // sorted by time

    // The last moment the track acts on.
    float length() const;
    // The keys' pose at `time`: the first key's before it, the last key's after it.
    CutscenePose sample(float time) const;
};

// Scene forms:
//   {"track": "activation", "object": "#id", "from": 0.5, "to": 3}
//   {"track": "transform", "object": "#id", "local": false,
//    "keys": [{"time": 0, "position": [x, y, z], "rotation": [x, y, z], "ease": "EaseInOutQuad"}, ...]}
//   {"track": "camera", "keys": [{"time": 0, "position": [...], "lookAt": [...], "fieldOfView": 50}, ...]}
//   {"track": "signal", "receiver": "#id", "signals": [{"time": 2, "name": "blast"}]}
// A track naming an object that is not in the scene, keys out of order or without a position, a
// transform track whose keys do not all turn (or all not), or an unknown ease is refused.
template <> struct FieldCodec<CutsceneTrack> {
    static void read(const Json& j, CutsceneTrack& out, ReadContext& ctx);
    static Json write(const CutsceneTrack& track);
    static void remap(CutsceneTrack& track, const RemapContext& ctx);
};

} // namespace engine
