/*
 * Plays named clips on a fixed set of mixer channels and hands out voice numbers to control them.
 * start() fetches the clip through a cache, takes a free channel and notes the new voice in
 * voiceOnChannel_; adjust(), stop() and playing() look the channel up there again. Once a channel
 * is reused, the old voice number is no longer found, so a late call cannot touch the newer sound.
 */
#include "MixerOutput.h"

#include "SoundDeviceMessages.h"
#include "platform/audio/ClipFile.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneError.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

using engine::Log;

// Enough for a fire fight: shots, blasts, steps, the hum and the music at once.
constexpr int channelCount = 32;
constexpr int sampleRate = 44100;
// 1024 samples at 44100 a second are about 23 ms of sound per buffer.
constexpr int bufferSamples = 1024;

// A gain of 0.5 gives 64 of 128. The clamp matters below zero too: Mix_Volume takes a negative
// volume as a question and changes nothing.
int mixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
}

void setPan(int channel, float pan) {
    // Panning only turns the far side down: 0.5 gives left 128 and right 255, and -1 gives 255 and
    // 0.
    const float p = std::clamp(pan, -1.f, 1.f);
    const auto left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p)));
    // Both at full is no panning at all: the mixer then leaves the channel's effect off.
    Mix_SetPanning(channel, left, right);
}

} // namespace

std::unique_ptr<MixerOutput> MixerOutput::open(const std::filesystem::path& soundsFolder) {
    SoundDeviceMessages::silence();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::message(std::string("[audio] no sound device (") + SDL_GetError() + "): the game plays silent");
        return nullptr;
    }
    if (Mix_OpenAudio(sampleRate, AUDIO_S16SYS, 2, bufferSamples) != 0) {
        Log::message(std::string("[audio] no sound device (") + Mix_GetError() + "): the game plays silent");
        // Undoes the start above, since no MixerOutput will exist to do it in its destructor.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(channelCount);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<MixerOutput>(new MixerOutput(soundsFolder));
}

MixerOutput::MixerOutput(std::filesystem::path soundsFolder)
    : folder_(std::move(soundsFolder)), voiceOnChannel_(channelCount, 0) {}

MixerOutput::~MixerOutput() {
    // Channels read from the chunks, so they stop before the chunks are freed; the device and the
    // subsystem close last.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// With no dot or slash allowed, name + ".wav" stays directly inside the sounds folder.
bool MixerOutput::validClipName(const std::string& clip) {
    return !clip.empty() && clip.size() <= 64 && std::all_of(clip.begin(), clip.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

// The chunk returned stays owned by clips_. Null means the clip cannot be played, which is
// remembered in missing_, so a file added later is not picked up.
Mix_Chunk* MixerOutput::clip(const std::string& name) {
    if (const auto found = clips_.find(name); found != clips_.end()) return found->second;
    if (missing_.contains(name)) return nullptr;
    Mix_Chunk* chunk = nullptr;
    if (validClipName(name)) {
        const std::filesystem::path file = folder_ / (name + ".wav");
        try {
            // Checked and bounded before the mixer decodes it: a FIFO, a device or a clip that would
            // decode to gigabytes never reaches it.
            const std::string bytes = engine::ClipFile::read(file, sampleRate);
            // The final 1 has the mixer free the memory reader. The chunk holds its own decoded
            // samples, so bytes may go once this returns.
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (!chunk) Log::warning("[audio] cannot play " + file.string() + ": " + Mix_GetError());
        } catch (const engine::SceneError& error) {
            Log::warning(std::string("[audio] cannot play ") + error.what());
        }
    } else {
        Log::warning("[audio] \"" + name + "\" is not a sound's name (letters, digits, '-' and '_')");
    }
    if (!chunk) {
        missing_.insert(name);
        return nullptr;
    }
    clips_.emplace(name, chunk);
    return chunk;
}

int MixerOutput::start(const std::string& name, float gain, float pan, bool loop) {
    Mix_Chunk* chunk = clip(name);
    if (!chunk) return 0;
    // Every channel busy: this sound is left out rather than cutting one off.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= channelCount) return 0;
    // A channel keeps the volume of its last sound, so it is set before playing.
    Mix_Volume(channel, mixerVolume(gain));
    setPan(channel, pan);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    const int voice = nextVoice_++;
    voiceOnChannel_[static_cast<size_t>(channel)] = voice;
    return voice;
}

int MixerOutput::channelOf(int voice) const {
    // Channels not yet used or stopped hold 0, so searching for 0 would find one of them.
    if (voice == 0) return -1;
    const auto found = std::find(voiceOnChannel_.begin(), voiceOnChannel_.end(), voice);
    return found == voiceOnChannel_.end() ? -1 : static_cast<int>(found - voiceOnChannel_.begin());
}

void MixerOutput::adjust(int voice, float gain, float pan) {
    const int channel = channelOf(voice);
    if (channel < 0) return;
    Mix_Volume(channel, mixerVolume(gain));
    setPan(channel, pan);
}

void MixerOutput::stop(int voice) {
    const int channel = channelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    voiceOnChannel_[static_cast<size_t>(channel)] = 0;
}

// A sound that ends by itself leaves its number on the channel, so the mixer has to be asked as
// well.
bool MixerOutput::playing(int voice) const {
    const int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

} // namespace app
