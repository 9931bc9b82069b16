/*
 * Turns tracks into JSON and back, and answers what playback asks of a track: when it ends and
 * what pose it has at a given time. Reading checks the member names for the track's kind first,
 * then fills just the fields that kind uses. It also sets up the time order of the lists, by
 * refusing unordered keys and by sorting signals; length and sample rely on that order without
 * testing it. Transform and camera tracks share the key reader, the key writer and the sampler.
 */
#include "platform/cutscene/CutsceneTrack.h"

#include "platform/animation/DataReading.h"
#include "platform/cutscene/SignalReceiver.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

namespace {

// Searched by text when reading and by value when writing, so each ease needs one row here, and
// the size in the type has to grow with the rows. An ease without a row would be written as
// "Linear".
constexpr std::array<std::pair<const char*, Ease>, 10> easeNames{{
    {"Linear", Ease::Linear},
    {"EaseInQuad", Ease::EaseInQuad},
    {"EaseOutQuad", Ease::EaseOutQuad},
    {"EaseInOutQuad", Ease::EaseInOutQuad},
    {"EaseInSine", Ease::EaseInSine},
    {"EaseOutSine", Ease::EaseOutSine},
    {"EaseInOutSine", Ease::EaseInOutSine},
    {"EaseInExpo", Ease::EaseInExpo},
    {"EaseOutExpo", Ease::EaseOutExpo},
    {"EaseInOutExpo", Ease::EaseInOutExpo},
}};

// Also searched in both directions; the texts are the values of "track" in the scene form.
constexpr std::array<std::pair<const char*, CutsceneTrack::Kind>, 4> kindNames{{
    {"activation", CutsceneTrack::Kind::Activation},
    {"transform", CutsceneTrack::Kind::Transform},
    {"camera", CutsceneTrack::Kind::Camera},
    {"signal", CutsceneTrack::Kind::Signal},
}};

// A key that names no ease is linear, which is why writeKey can leave that one out. Names must
// match in case too.
Ease readEase(const Json& key) {
    const std::string name = reading::stringOr(key, "ease", "Linear");
    for (const auto& [text, ease] : easeNames)
        if (name == text) return ease;
    reading::fail("unknown ease \"" + name + "\"", "/ease");
}

const char* easeName(Ease ease) {
    for (const auto& [text, value] : easeNames)
        if (value == ease) return text;
    return "Linear";
}

CutsceneTrack::Kind readKind(const Json& j) {
    const std::string name = reading::requiredName(j, "track");
    for (const auto& [text, kind] : kindNames)
        if (name == text) return kind;
    reading::fail("unknown track \"" + name + "\" (activation, transform, camera or signal)", "/track");
}

const char* kindName(CutsceneTrack::Kind kind) {
    for (const auto& [text, value] : kindNames)
        if (value == kind) return text;
    return "activation";
}

// Reads one member through the codec of its type. It does not test that the member is there, so
// callers check that first.
template <class T> T readMember(const Json& j, const char* key, ReadContext& ctx) {
    T value{};
    reading::at(key, [&] { FieldCodec<T>::read(j[key], value, ctx); });
    return value;
}

CutsceneKey readKey(const Json& j, bool camera, ReadContext& ctx) {
    using namespace reading;
    // The code after this choice reads lookAt and fieldOfView whatever `camera` says, so the list
    // of names is what tells the two kinds of key apart.
    if (camera)
        expectObject(j, {"time", "position", "rotation", "lookAt", "fieldOfView", "ease"}, "a camera key");
    else
        expectObject(j, {"time", "position", "rotation", "ease"}, "a key");
    CutsceneKey key;
    key.time = nonNegativeOr(j, "time", 0.f);
    if (!j.contains("position")) fail("a key needs a \"position\"");
    key.position = readMember<Vec3>(j, "position", ctx);
    if (j.contains("rotation")) key.rotation = readMember<Quat>(j, "rotation", ctx);
    if (j.contains("lookAt")) {
        if (key.rotation) fail("a camera key turns by \"rotation\" or \"lookAt\", not both", "/lookAt");
        key.lookAt = readMember<Vec3>(j, "lookAt", ctx);
    }
    if (j.contains("fieldOfView")) {
        const float fov = numberOr(j, "fieldOfView", 60.f);
        // The limits themselves are refused: 0 and 180 fail, 0.5 and 179 pass.
        if (fov <= 0.f || fov >= 180.f)
            fail("a field of view lies between 0 and 180 degrees", "/fieldOfView");
        key.fieldOfView = fov;
    }
    key.ease = readEase(j);
    return key;
}

std::vector<CutsceneKey> readKeys(const Json& j, bool camera, ReadContext& ctx) {
    using namespace reading;
    if (!j.contains("keys"))
        fail("a " + std::string(camera ? "camera" : "transform") + " track needs \"keys\"");
    std::vector<CutsceneKey> keys;
    at("keys", [&] {
        const Json& list = j["keys"];
        expectArray(list);
        if (list.empty()) fail("a track needs at least one key");
        for (size_t i = 0; i < list.size(); ++i) {
            at(i, [&] {
                keys.push_back(readKey(list[i], camera, ctx));
                // Equal times are allowed and make a cut: with keys at 0, 2 and 2, sample moves
                // towards the second key up to time 2 and shows the third right after.
                if (i > 0 && keys[i].time < keys[i - 1].time) fail("keys come in time order", "/time");
                // Turning keys and still ones cannot be blended into each other.
                if (!camera && keys[i].rotation.has_value() != keys[0].rotation.has_value())
                    fail("every key of a transform track gives a \"rotation\", or none does");
            });
        }
    });
    return keys;
}

std::vector<CutsceneSignal> readSignals(const Json& j) {
    using namespace reading;
    if (!j.contains("signals")) fail("a signal track needs \"signals\"");
    std::vector<CutsceneSignal> signals;
    at("signals", [&] {
        const Json& list = j["signals"];
        expectArray(list);
        for (size_t i = 0; i < list.size(); ++i) {
            at(i, [&] {
                expectObject(list[i], {"time", "name"}, "a signal");
                signals.push_back({nonNegativeOr(list[i], "time", 0.f), requiredName(list[i], "name")});
            });
        }
    });
    // Unlike keys, signals may be listed in any order. The stable sort keeps signals of the same
    // time in their listed order, which is the order they are sent in.
    std::stable_sort(signals.begin(), signals.end(),
                     [](const CutsceneSignal& a, const CutsceneSignal& b) { return a.time < b.time; });
    return signals;
}

// Optional members are written only when set, so reading the result leaves the same ones empty.
Json writeKey(const CutsceneKey& key) {
    Json out{{"time", jsonNumber(key.time)}, {"position", FieldCodec<Vec3>::write(key.position)}};
    if (key.rotation) out["rotation"] = FieldCodec<Quat>::write(*key.rotation);
    if (key.lookAt) out["lookAt"] = FieldCodec<Vec3>::write(*key.lookAt);
    if (key.fieldOfView) out["fieldOfView"] = jsonNumber(*key.fieldOfView);
    if (key.ease != Ease::Linear) out["ease"] = easeName(key.ease);
    return out;
}

// The key must have a rotation or a lookAt; sample tests this before each call.
Quat keyRotation(const CutsceneKey& key) {
    if (key.rotation) return *key.rotation;
    const Vec3 direction = *key.lookAt - key.position;
    // A target at the key's own position gives no direction to look in, so such a key gets the
    // identity rotation.
    return glm::length(direction) > 1e-5f ? lookRotation(direction) : Quat(identityRotation);
}

} // namespace

// The track is built in a local and moved into `out` as the last step, so a read that fails part
// way leaves `out` as it was.
void FieldCodec<CutsceneTrack>::read(const Json& j, CutsceneTrack& out, ReadContext& ctx) {
    using namespace reading;
    if (!j.is_object()) throwFieldType(j, "a track");
    CutsceneTrack track;
    track.kind = readKind(j);
    switch (track.kind) {
    case CutsceneTrack::Kind::Activation:
        expectObject(j, {"track", "object", "from", "to"}, "an activation track");
        break;
    case CutsceneTrack::Kind::Transform:
        expectObject(j, {"track", "object", "local", "keys"}, "a transform track");
        break;
    case CutsceneTrack::Kind::Camera:
        expectObject(j, {"track", "keys"}, "a camera track");
        break;
    case CutsceneTrack::Kind::Signal:
        expectObject(j, {"track", "receiver", "signals"}, "a signal track");
        break;
    }
    const bool needsObject =
        track.kind == CutsceneTrack::Kind::Activation || track.kind == CutsceneTrack::Kind::Transform;
    if (needsObject) {
        if (!j.contains("object") || j["object"].is_null()) fail("the track needs an \"object\"");
        track.object = readMember<Ref<GameObject>>(j, "object", ctx);
    }
    if (track.kind == CutsceneTrack::Kind::Activation) {
        track.from = nonNegativeOr(j, "from", 0.f);
        if (j.contains("to")) {
            track.to = nonNegativeOr(j, "to", 0.f);
            // Equal times pass and give an empty span, in which the object is never active.
            if (*track.to < track.from) fail("\"to\" comes before \"from\"", "/to");
        }
    }
    if (track.kind == CutsceneTrack::Kind::Transform) track.local = boolOr(j, "local", false);
    if (track.kind == CutsceneTrack::Kind::Transform || track.kind == CutsceneTrack::Kind::Camera)
        track.keys = readKeys(j, track.kind == CutsceneTrack::Kind::Camera, ctx);
    if (track.kind == CutsceneTrack::Kind::Signal) {
        if (!j.contains("receiver") || j["receiver"].is_null()) fail("a signal track needs a \"receiver\"");
        track.receiver = readMember<Ref<SignalReceiver>>(j, "receiver", ctx);
        track.signals = readSignals(j);
    }
    out = std::move(track);
}

Json FieldCodec<CutsceneTrack>::write(const CutsceneTrack& track) {
    Json out{{"track", kindName(track.kind)}};
    switch (track.kind) {
    case CutsceneTrack::Kind::Activation:
        out["object"] = describeReference(track.object.get());
        out["from"] = jsonNumber(track.from);
        // Left out for an open-ended track, since a written value would give it an end when read
        // back.
        if (track.to) out["to"] = jsonNumber(*track.to);
        break;
    case CutsceneTrack::Kind::Transform:
        out["object"] = describeReference(track.object.get());
        out["local"] = track.local;
        // The keys of a transform track are written by the same code as those of a camera track.
        [[fallthrough]];
    case CutsceneTrack::Kind::Camera: {
        Json keys = Json::array();
        for (const CutsceneKey& key : track.keys)
            keys.push_back(writeKey(key));
        out["keys"] = std::move(keys);
        break;
    }
    case CutsceneTrack::Kind::Signal: {
        out["receiver"] = describeReference(track.receiver.get());
        Json signals = Json::array();
        for (const CutsceneSignal& s : track.signals)
            signals.push_back({{"time", jsonNumber(s.time)}, {"name", s.name}});
        out["signals"] = std::move(signals);
        break;
    }
    }
    return out;
}

// Both references are remapped whatever the kind; read leaves the one a kind does not use at its
// default.
void FieldCodec<CutsceneTrack>::remap(CutsceneTrack& track, const RemapContext& ctx) {
    FieldCodec<Ref<GameObject>>::remap(track.object, ctx);
    FieldCodec<Ref<SignalReceiver>>::remap(track.receiver, ctx);
}

float CutsceneTrack::length() const {
    switch (kind) {
    case Kind::Activation:
        // An open-ended activation counts up to its start: from 0.5 without a `to` gives 0.5, so
        // the cut-scene lasts long enough to switch the object on.
        return to.value_or(from);
    case Kind::Transform:
    case Kind::Camera:
        // The last key is the latest one because the keys are in time order.
        return keys.empty() ? 0.f : keys.back().time;
    case Kind::Signal:
        return signals.empty() ? 0.f : signals.back().time;
    }
    return 0.f;
}

CutscenePose CutsceneTrack::sample(float time) const {
    CutscenePose pose;
    if (keys.empty()) return pose;
    size_t next = 0;
    // Stops at the first key at or after `time`. With keys at 1 and 3, time 0.5 gives index 0,
    // time 2 gives 1, and time 4 gives 2, the size, which means past the last key.
    while (next < keys.size() && keys[next].time < time)
        ++next;
    if (next == 0 || next == keys.size()) {
        const CutsceneKey& key = next == 0 ? keys.front() : keys.back();
        pose.position = key.position;
        if (key.rotation || key.lookAt) pose.rotation = keyRotation(key);
        pose.fieldOfView = key.fieldOfView;
        return pose;
    }
    const CutsceneKey& a = keys[next - 1];
    const CutsceneKey& b = keys[next];
    const float span = b.time - a.time;
    // The ease is that of the key being approached. Between keys at 1 and 3, time 2 gives (2 - 1)
    // / 2 = 0.5 before easing.
    const float t = span > 0.f ? applyEase(b.ease, std::clamp((time - a.time) / span, 0.f, 1.f)) : 1.f;
    pose.position = glm::mix(a.position, b.position, t);
    // A lookAt becomes a rotation at each key and the rotations are blended, so between keys the
    // camera need not face the point exactly. If just one of the two keys turns, its rotation
    // holds for the whole stretch.
    const bool aTurns = a.rotation || a.lookAt, bTurns = b.rotation || b.lookAt;
    if (aTurns && bTurns)
        pose.rotation = glm::slerp(keyRotation(a), keyRotation(b), t);
    else if (aTurns || bTurns)
        pose.rotation = keyRotation(aTurns ? a : b);
    // Follows the same rule as turning: 40 to 60 at t 0.25 gives 45, and a single value is held.
    // With neither set it stays empty, and the camera driver falls back to the camera's own.
    if (a.fieldOfView && b.fieldOfView)
        pose.fieldOfView = a.fieldOfView.value() + (b.fieldOfView.value() - a.fieldOfView.value()) * t;
    else if (a.fieldOfView || b.fieldOfView)
        pose.fieldOfView = a.fieldOfView ? a.fieldOfView : b.fieldOfView;
    return pose;
}

} // namespace engine
