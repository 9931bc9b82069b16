/*
 * Plays one clip at a time, selected by its index in the public clip list. Starting a clip rewinds
 * the playback, and each advance call moves elapsed time forward and sends the messages of the
 * events inside that step. The time and pose queries derive their results from the same elapsed
 * time, so they are valid between steps. Because events can run game code that changes the
 * playback, starting and stopping both raise a generation counter that a running step compares.
 * Reading the fields from scene data adds checks for duplicate names and for a default clip
 * missing from the list.
 */
#include "platform/animation/ClipAnimation.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/DataReading.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// A looping clip far shorter than a frame fires at most this many passes in one step.
constexpr long maximumPassesPerStep = 1024;
} // namespace

int ClipAnimation::findClip(const std::string& name) const {
    // The first match wins, so a second clip of the same name could not be reached; the check
    // added in reflect refuses such duplicates in scene data.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

bool ClipAnimation::play(const std::string& name) {
    const int clip = findClip(name);
    if (clip < 0) {
        // insert reports whether the name is new, which limits the warning to one per name even if
        // play is called every frame.
        if (warned_.insert(name).second)
            Log::warning("ClipAnimation on \"" + gameObject().name() + "\": no clip \"" + name + "\"");
        return false;
    }
    if (clip == playing_) return true;
    playing_ = clip;
    elapsed_ = 0.0;
    // With begun_ cleared, the next step includes its own start, so events at time 0 fire.
    begun_ = false;
    ++generation_;
    return true;
}

bool ClipAnimation::play() {
    return !defaultClip.empty() && play(defaultClip);
}

void ClipAnimation::stop() {
    playing_ = -1;
    elapsed_ = 0.0;
    begun_ = false;
    // Raised here as well, so a stop followed by play of the same clip inside an event still
    // counts as a new playback, although the index ends up unchanged.
    ++generation_;
}

bool ClipAnimation::isPlaying(const std::string& name) const {
    // The clip list is public and may shrink between steps, so the index is tested against the
    // current size before use.
    return playing_ >= 0 && playing_ < static_cast<int>(clips.size()) &&
           clips[static_cast<size_t>(playing_)].name == name;
}

std::string ClipAnimation::playingClip() const {
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return {};
    return clips[static_cast<size_t>(playing_)].name;
}

float ClipAnimation::time() const {
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return 0.f;
    const AnimationClip& clip = clips[static_cast<size_t>(playing_)];
    // Elapsed time keeps growing over all passes, so a loop wraps it here: a clip of 1.5 seconds
    // at 4.0 elapsed reads 1.0.
    if (clip.loop && clip.length > 0.f)
        return static_cast<float>(std::fmod(elapsed_, static_cast<double>(clip.length)));
    return static_cast<float>(std::min(elapsed_, static_cast<double>(clip.length)));
}

PoseSample ClipAnimation::pose() const {
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return {};
    const AnimationClip& clip = clips[static_cast<size_t>(playing_)];
    const float seconds = time();
    // The pose receives both seconds and the fraction of the clip played; a clip of zero length
    // uses fraction 0 to avoid a division by zero.
    return clip.pose.sample(seconds, clip.length > 0.f ? seconds / clip.length : 0.f);
}

void ClipAnimation::advance(float deltaTime) {
    if (playing_ >= static_cast<int>(clips.size())) playing_ = -1; // the clips were changed under it
    if (playing_ < 0) return;
    const AnimationClip& clip = clips[static_cast<size_t>(playing_)];
    const double length = clip.length;
    // A looping clip of zero length counts as non-looping, so it ends on its first step instead of
    // dividing by zero below.
    const bool loop = clip.loop && length > 0.0;
    const double from = elapsed_;
    // A negative step counts as zero. Without looping the time is clamped to the length: from 0.9
    // a step of 0.3 in a clip of length 1 ends at exactly 1, which still includes an event at 1.
    const double to =
        loop ? from + std::max(deltaTime, 0.f) : std::min(from + std::max(deltaTime, 0.f), length);
    const bool includeFrom = !begun_; // the first step also covers the very start
    const bool ends = !loop && to >= length;
    begun_ = true;
    elapsed_ = to;

    if (!clip.events.empty()) {
        // An event's method may play, stop or change clips, switch the player off or destroy the
        // object: work on a copy and stop as soon as the playback it belonged to is over.
        const std::vector<AnimationEvent> events = clip.events;
        const Ref<ClipAnimation> self(*this);
        const uint64_t generation = generation_;
        long firstPass = 0, lastPass = 0;
        if (loop) {
            // One pass to spare on each side: the time test below decides, not the division.
            lastPass = static_cast<long>(std::floor(to / length)) + 1;
            // The last term keeps the newest passes. For a length of 1/1024 second and a first
            // step of 2 seconds, lastPass is 2049 and firstPass 1025, so earlier passes send
            // nothing.
            firstPass = std::max(
                {0L, static_cast<long>(std::floor(from / length)) - 1, lastPass - maximumPassesPerStep});
        }
        for (long pass = firstPass; pass <= lastPass; ++pass) {
            for (const AnimationEvent& event : events) {
                const double at = static_cast<double>(pass) * length + event.time;
                // The step covers times after from, up to and including to, so an event on the
                // border of two steps fires once. With length 1, from 2.9 and to 3.2, an event at
                // 0 fires for pass 3 and one at 1 for pass 2, both at 3.0.
                if (at > to || at < from || (at == from && !includeFrom)) continue;
                gameObject().sendMessage(event.method, event.arg);
                // The reference is tested first because reading generation_ needs a living
                // component.
                if (!self || generation_ != generation) return;
                if (!isActiveAndEnabled()) {
                    elapsed_ = at; // switched off by the event: the rest of the step waits for its return
                    return;
                }
            }
        }
    }
    // Runs after the events, so they still see the clip as playing; afterwards the pose is neutral
    // again.
    if (ends) stop();
}

void ClipAnimation::onCreate() {
    // Shares warned_ with play, so a missing default clip is not reported a second time when the
    // component is enabled.
    if (!defaultClip.empty() && findClip(defaultClip) < 0 && warned_.insert(defaultClip).second)
        Log::warning("ClipAnimation on \"" + gameObject().name() + "\": no clip \"" + defaultClip + "\"");
    world().system<AnimationSystem>().add(*this);
}

void ClipAnimation::onEnable() {
    if (playAutomatically) play();
}

void ClipAnimation::reflect(ClassBuilder<ClipAnimation>& c) {
    c.field("clips", &ClipAnimation::clips);
    c.field("defaultClip", &ClipAnimation::defaultClip);
    c.field("playAutomatically", &ClipAnimation::playAutomatically);
    c.method("play", &ClipAnimation::playNamed);
    c.method("playDefault", &ClipAnimation::playDefault);
    c.method("stop", &ClipAnimation::stop);

    ClassInfo& info = classInfoOf<ClipAnimation>();
    // Does nothing until both fields have been read, since the first one read has nothing to be
    // compared with yet.
    auto checkDefault = [](ClipAnimation& self) {
        if (self.clipsRead_ && self.defaultClipRead_ && !self.defaultClip.empty() &&
            self.findClip(self.defaultClip) < 0)
            throw FieldError("default clip \"" + self.defaultClip + "\" is not one of the clips");
    };
    // The fields must be registered before this point, because checkAfterRead throws when it
    // cannot find the name.
    reading::checkAfterRead(info, "clips", [checkDefault](Component& component) {
        auto& self = static_cast<ClipAnimation&>(component);
        for (size_t i = 0; i < self.clips.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                if (self.clips[k].name == self.clips[i].name)
                    throw FieldError("clip \"" + self.clips[i].name + "\" is declared twice",
                                     "/" + std::to_string(i) + "/name");
        self.clipsRead_ = true;
        checkDefault(self);
    });
    reading::checkAfterRead(info, "defaultClip", [checkDefault](Component& component) {
        auto& self = static_cast<ClipAnimation&>(component);
        self.defaultClipRead_ = true;
        checkDefault(self);
    });
}

} // namespace engine

ENGINE_REGISTER_AS(engine::ClipAnimation, "ClipAnimation")
