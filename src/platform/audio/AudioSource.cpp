/*
 * Plays an object's clips on two separate tracks: a deadline on the unscaled clock, which alone
 * answers isPlaying, and a list of sound handles, which serves to stop what is audible. Both play
 * and playOneShot set the deadline first and then go through start, which builds the request from
 * the source's current fields. Disabling the source ends both tracks.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

#include <algorithm>

namespace engine {

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::play() {
    // Only the handles are cleared here, since the deadline is overwritten two lines below.
    stopSounds();
    ++timesPlayed_;
    endsAt_ = world().clock().unscaledTime() + clipLength;
    start(clip, loop);
}

void AudioSource::playOneShot(const std::string& otherClip) {
    ++timesPlayed_;
    // The later deadline wins, so a one-shot never shortens what is already timed. It counts
    // clipLength seconds even when another clip is named.
    endsAt_ = std::max(endsAt_, world().clock().unscaledTime() + clipLength);
    start(otherClip.empty() ? clip : otherClip, false);
}

void AudioSource::stop() {
    endsAt_ = -1.0;
    stopSounds();
}

bool AudioSource::isPlaying() const {
    // Tested before `loop`, because a looping source would otherwise count as playing before its
    // first play and after stop.
    if (endsAt_ < 0.0) return false;
    return loop || world().clock().unscaledTime() < endsAt_;
}

int AudioSource::start(const std::string& what, bool looping) {
    AudioSystem& audio = world().system<AudioSystem>();
    // Ended one-shots are forgotten here, so that a source that fires for a whole level keeps a
    // short list.
    std::erase_if(sounds_, [&](int sound) { return !audio.playing(sound); });
    SoundRequest request{.clip = what,
                         .volume = volume,
                         .bus = music ? AudioBus::Music : AudioBus::Effects,
                         .loop = looping,
                         .owner = Ref<GameObject>(&gameObject()),
                         .spatial = spatial,
                         .nearDistance = nearDistance,
                         .farDistance = farDistance};
    const int sound = audio.play(std::move(request));
    // A 0 means nothing became audible, so there is no handle to keep; the deadline set by the
    // caller stands all the same.
    if (sound != 0) sounds_.push_back(sound);
    return sound;
}

void AudioSource::stopSounds() {
    if (sounds_.empty()) return;
    AudioSystem& audio = world().system<AudioSystem>();
    for (const int sound : sounds_)
        audio.stop(sound);
    sounds_.clear();
}

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip);
    c.field("clipLength", &AudioSource::clipLength);
    c.field("volume", &AudioSource::volume);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("music", &AudioSource::music);
    c.field("spatial", &AudioSource::spatial);
    c.field("nearDistance", &AudioSource::nearDistance);
    c.field("farDistance", &AudioSource::farDistance);
    c.method("play", &AudioSource::play);
    c.method("stop", &AudioSource::stop);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::AudioSource, "AudioSource")
