#pragma once

#include "platform/audio/AudioOutput.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace app {

// The world's sound through SDL2_mixer: every clip is a WAV file of the game's sounds folder,
// loaded when first played and kept; each sound plays on a mixer channel of its own, so volume and
// panning are per sound.
class MixerOutput : public engine::AudioOutput {
public:
    // The sound device, or none (with one line saying why) when there is no device to play on: the
    // game then runs silent.
    static std::unique_ptr<MixerOutput> open(const std::filesystem::path& soundsFolder);
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    int start(const std::string& clip, float gain, float pan, bool loop) override;
    void adjust(int voice, float gain, float pan) override;
    void stop(int voice) override;
    bool playing(int voice) const override;

    // Clip names are plain file names: letters, digits, '-' and '_'.
    static bool validClipName(const std::string& clip);

private:
    explicit MixerOutput(std::filesystem::path soundsFolder);
    Mix_Chunk* clip(const std::string& name);
    int channelOf(int voice) const;

    std::filesystem::path folder_;
    std::map<std::string, Mix_Chunk*> clips_;
    std::set<std::string> missing_; // reported once each
    std::vector<int> voiceOnChannel_;
    int nextVoice_ = 1;
};

} // namespace app
