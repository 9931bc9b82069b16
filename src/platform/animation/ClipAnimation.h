#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/core/Reflect.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {

// Plays one clip at a time by name. The world's AnimationSystem advances it on scaled time while it
// is enabled and its object is active. Each event fires once in every pass of the clip over its
// time, through the object's messages (every component with the method gets it); an event at 0
// fires as a pass begins, one at the clip's length as it ends, and one frame that covers several
// passes of a looping clip fires each pass's events in order. A clip that does not loop stops at
// its end, after the events there.
class ClipAnimation : public Behaviour {
public:
    std::vector<AnimationClip> clips;
    // Played when the component is switched on, if playAutomatically is set.
    std::string defaultClip;
    bool playAutomatically = true;

    // Starts the named clip from its beginning; asking for the clip that is already playing lets it
    // play on. An unknown name writes one warning per name and returns false.
    bool play(const std::string& name);
    bool play();
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool isPlaying(const std::string& name) const;
    // The clip playing, or empty.
    std::string playingClip() const;
    // Seconds into the current pass.
    float time() const;
    // The model's pose now (the neutral pose when nothing plays).
    PoseSample pose() const;

    // One step of `deltaTime` seconds (the AnimationSystem calls it).
    void advance(float deltaTime);

    void onCreate() override;
    void onEnable() override;
    static void reflect(ClassBuilder<ClipAnimation>& c);

private:
    int findClip(const std::string& name) const;
    void playNamed(const std::string& name) { play(name); }
    void playDefault() { play(); }

    int playing_ = -1;
    double elapsed_ = 0.0; // seconds since the clip was started, over all passes
    bool begun_ = false;   // the first step (which includes time 0) has run
    uint64_t generation_ = 0;
    std::set<std::string> warned_;
    bool clipsRead_ = false;
    bool defaultClipRead_ = false;
};

} // namespace engine
