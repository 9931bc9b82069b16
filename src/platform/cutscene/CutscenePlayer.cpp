/*
 * Runs the clock of one cut-scene and applies its tracks. Play resets the clock; each advance
 * moves it and hands the stretch from the previous time to the new one to apply, which runs the
 * tracks in list order. Activation and transform tracks depend on the new time alone, signal
 * tracks on the whole stretch, and camera tracks are left for cameraPose to sample. Disabling the
 * player stops it, and enabling it again starts from zero when playOnAwake is set.
 */
#include "platform/cutscene/CutscenePlayer.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/cutscene/CutsceneSystem.h"
#include "platform/cutscene/SignalReceiver.h"

#include <algorithm>

namespace engine {

namespace {
// Shared by all players so that their starts can be compared; 0 stays the mark of a player not
// started yet.
uint64_t nextStartedOrder = 1;
}

void CutscenePlayer::onCreate() {
    gameObject().world().system<CutsceneSystem>().add(*this);
}

void CutscenePlayer::onEnable() {
    if (playOnAwake) Play();
}

void CutscenePlayer::onDisable() {
    Stop();
}

float CutscenePlayer::length() const {
    float longest = duration;
    for (const CutsceneTrack& track : tracks)
        longest = std::max(longest, track.length());
    return longest;
}

void CutscenePlayer::Play() {
    if (tracks.empty()) {
        if (!warnedEmpty_)
            Log::warning("cut-scene \"" + gameObject().path() + "\" has no tracks; it does not play");
        warnedEmpty_ = true;
        playing_ = false;
        return;
    }
    playing_ = true;
    begun_ = false;
    time_ = 0.f;
    startedOrder_ = nextStartedOrder++;
}

void CutscenePlayer::Stop() {
    playing_ = false;
    endedThisFrame_ = false;
}

void CutscenePlayer::advance(float deltaTime) {
    endedThisFrame_ = false;
    if (!playing_) return;
    // The first step shows the cut-scene's first moment; time runs from the next one.
    const float from = begun_ ? time_ : -1.f;
    // Clamped so that the last step lands on the end: at 2.9 of 3 seconds, a step of 0.2 gives 3,
    // not 3.1.
    if (begun_) time_ = std::min(time_ + deltaTime, length());
    begun_ = true;
    apply(from, time_);
    // playing_ is tested again because a track may have stopped the player during apply; that does
    // not count as reaching the end.
    if (playing_ && time_ >= length()) {
        playing_ = false;
        endedThisFrame_ = true;
    }
}

void CutscenePlayer::apply(float from, float to) {
    // A track may switch this player's own object off, which stops it; the rest then wait.
    const std::vector<CutsceneTrack> snapshot = tracks;
    for (const CutsceneTrack& track : snapshot) {
        if (!playing_) return;
        World::guard(*this, "cut-scene track", [&] { applyTrack(track, from, to); });
    }
}

void CutscenePlayer::applyTrack(const CutsceneTrack& track, float from, float to) {
    switch (track.kind) {
    case CutsceneTrack::Kind::Activation: {
        // The end is exclusive: with from 0.5 and to 3 the object is on at 2.99 and off at 3.
        const bool on = to >= track.from && (!track.to || to < *track.to);
        GameObject& object = track.object.require();
        if (object.activeSelf() != on) object.setActive(on);
        break;
    }
    case CutsceneTrack::Kind::Transform: {
        const CutscenePose pose = track.sample(to);
        Transform& transform = track.object->transform();
        if (track.local) {
            transform.setLocalPosition(pose.position);
            if (pose.rotation) transform.setLocalRotation(*pose.rotation);
        } else {
            transform.setPosition(pose.position);
            if (pose.rotation) transform.setRotation(*pose.rotation);
        }
        break;
    }
    case CutsceneTrack::Kind::Camera:
        break; // read by the camera driver
    case CutsceneTrack::Kind::Signal:
        // The stretch is open at its start and closed at its end, so a run sends no signal twice:
        // the first step, -1 to 0, sends a signal at 0, and the next, 0 to 0.5, does not.
        for (const CutsceneSignal& signal : track.signals)
            if (signal.time > from && signal.time <= to) track.receiver->receive(signal.name);
        break;
    }
}

bool CutscenePlayer::hasCameraTrack() const {
    return std::any_of(tracks.begin(), tracks.end(),
                       [](const CutsceneTrack& t) { return t.kind == CutsceneTrack::Kind::Camera; });
}

std::optional<CutscenePose> CutscenePlayer::cameraPose() const {
    // Later camera tracks never steer, though their length still counts.
    for (const CutsceneTrack& track : tracks)
        if (track.kind == CutsceneTrack::Kind::Camera) return track.sample(time_);
    return std::nullopt;
}

void CutscenePlayer::reflect(ClassBuilder<CutscenePlayer>& c) {
    c.field("tracks", &CutscenePlayer::tracks);
    c.field("duration", &CutscenePlayer::duration);
    c.field("playOnAwake", &CutscenePlayer::playOnAwake);
    c.field("playing", &CutscenePlayer::playing_);
    c.field("time", &CutscenePlayer::time_);
    c.method("Play", &CutscenePlayer::Play);
    c.method("Stop", &CutscenePlayer::Stop);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::CutscenePlayer, "CutscenePlayer")
