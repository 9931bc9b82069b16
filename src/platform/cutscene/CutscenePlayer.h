#pragma once

#include "platform/core/Reflect.h"
#include "platform/cutscene/CutsceneTrack.h"

#include <vector>

namespace engine {

// Plays a cut-scene: its tracks, on scaled time, from the moment its object is activated (or Play
// is called) until the last moment of its longest track or `duration`, whichever is later. The
// world's CutsceneSystem advances it once a frame, after the routines. At the end every track leaves
// its objects as they stand at that last moment, and isPlaying turns false; deactivating the
// object stops it where it is. A cut-scene with no tracks writes one warning and does not play.
class CutscenePlayer : public Behaviour {
public:
    std::vector<CutsceneTrack> tracks;
    float duration = 0.f; // seconds; 0: as long as its tracks
    bool playOnAwake = true;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // It reached its end in this frame's step, so its last moment is still to be shown.
    bool endedThisFrame() const { return endedThisFrame_; }
    float time() const { return time_; }
    float length() const;
    // The pose of its first camera track now, or none when it has no camera track.
    std::optional<CutscenePose> cameraPose() const;
    bool hasCameraTrack() const;
    // Order in which players were started, to tell which started last.
    uint64_t startedOrder() const { return startedOrder_; }

    // One step of `deltaTime` seconds (the CutsceneSystem calls it).
    void advance(float deltaTime);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(ClassBuilder<CutscenePlayer>& c);

private:
    void apply(float from, float to);
    void applyTrack(const CutsceneTrack& track, float from, float to);

    bool playing_ = false;
    bool begun_ = false; // the first step, which applies time 0, has run
    float time_ = 0.f;
    uint64_t startedOrder_ = 0;
    bool warnedEmpty_ = false;
    bool endedThisFrame_ = false;
};

} // namespace engine
