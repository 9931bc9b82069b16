#pragma once

#include <string>

namespace engine {

// Where the world's sounds are heard: the front end's mixer, or a test's recorder. Headless runs
// have none, and then nothing is played at all. Voices are numbered by the output; 0 is no voice.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts the clip named `clip` (a file of the game's sounds, without its extension) at `gain`
    // (0 silent ... 1 as recorded) and `pan` (-1 left ... 1 right), once or looping. 0 when it
    // cannot be played (an unknown clip, every voice busy).
    virtual int start(const std::string& clip, float gain, float pan, bool loop) = 0;
    virtual void adjust(int voice, float gain, float pan) = 0;
    virtual void stop(int voice) = 0;
    // False once a voice has ended on its own or was stopped.
    virtual bool playing(int voice) const = 0;
};

} // namespace engine
