#pragma once

#include "platform/core/Reflect.h"

#include <string>
#include <vector>

namespace engine {

// A sound player on an object. It plays through the world's AudioSystem (a sound device in the
// window, nothing headless), but whether it is playing is timed by the source itself: a clip
// "plays" for `clipLength` seconds of unscaled time, so the game behaves the same with or without
// a device.
class AudioSource : public Behaviour {
public:
    std::string clip;
    float clipLength = 1.f; // seconds
    float volume = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    bool music = false;   // on the music volume rather than the effects'
    bool spatial = false; // heard from where its object is, fading with distance
    float nearDistance = 5.f;
    float farDistance = 60.f;

    void onEnable() override;
    void onDisable() override;
    // Starts `clip` from its beginning, ending what this source played before.
    void play();
    // Plays a clip (`clip` when none is given) once, over whatever already plays.
    void playOneShot(const std::string& otherClip = {});
    void stop();
    bool isPlaying() const;
    int timesPlayed() const { return timesPlayed_; }

    static void reflect(ClassBuilder<AudioSource>& c);

private:
    int start(const std::string& what, bool looping);
    void stopSounds();

    double endsAt_ = -1.0;
    int timesPlayed_ = 0;
    std::vector<int> sounds_; // what the audio system plays for this source
};

} // namespace engine
