#pragma once

#include <string>

#include "platform/core/Reflect.h"

namespace engine {

// A sound player on an object. Headless runs use a silent backend: a clip "plays" for its length
// of unscaled time, so is-playing reads as it would with a sound device.
class AudioSource : public Behaviour {
public:
    std::string clip;
    float clipLength = 1.f; // seconds
    float volume = 1.f;
    bool loop = false;
    bool playOnAwake = false;

    void onEnable() override;
    void onDisable() override;
    void play();
    void playOneShot(const std::string& otherClip = {});
    void stop();
    bool isPlaying() const;
    int timesPlayed() const { return timesPlayed_; }

    static void reflect(ClassBuilder<AudioSource>& c);

private:
    double endsAt_ = -1.0;
    int timesPlayed_ = 0;
};

} // namespace engine
