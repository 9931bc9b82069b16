#include "platform/audio/AudioSource.h"

#include "platform/core/World.h"

namespace engine {

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    ++timesPlayed_;
    endsAt_ = world().clock().unscaledTime() + clipLength;
}

void AudioSource::playOneShot(const std::string&) {
    ++timesPlayed_;
    endsAt_ = std::max(endsAt_, world().clock().unscaledTime() + clipLength);
}

void AudioSource::stop() { endsAt_ = -1.0; }

bool AudioSource::isPlaying() const {
    if (endsAt_ < 0.0) return false;
    return loop || world().clock().unscaledTime() < endsAt_;
}

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip);
    c.field("clipLength", &AudioSource::clipLength);
    c.field("volume", &AudioSource::volume);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.method("play", &AudioSource::play);
    c.method("stop", &AudioSource::stop);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::AudioSource, "AudioSource")
