#pragma once

#include "platform/audio/AudioOutput.h"

#include <string>
#include <vector>

namespace testing_support {

// An audio output that plays nothing and remembers every sound: what started, at what gain and
// pan, what was stopped. A one-shot plays until finish() (a test decides when clips end).
class AudioRecorder : public engine::AudioOutput {
public:
    struct Voice {
        int id = 0;
        std::string clip;
        float gain = 0.f;
        float pan = 0.f;
        bool loop = false;
        bool stopped = false;
        bool finished = false;
    };

    int start(const std::string& clip, float gain, float pan, bool loop) override;
    void adjust(int voice, float gain, float pan) override;
    void stop(int voice) override;
    bool playing(int voice) const override;

    // Ends every one-shot, as the clips would on their own.
    void finishOneShots();

    const std::vector<Voice>& voices() const { return voices_; }
    int started(const std::string& clip) const;
    // The voices of `clip` that still play.
    std::vector<const Voice*> playingNow(const std::string& clip) const;
    const Voice* last(const std::string& clip) const;

private:
    Voice* find(int voice);
    std::vector<Voice> voices_;
};

} // namespace testing_support
