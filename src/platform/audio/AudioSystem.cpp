/*
 * Plays sounds through an installed AudioOutput and keeps a list of voices, each pairing the
 * handle given to callers with the output's own voice number and the request. Gain and pan are
 * worked out from the request and the listener when a sound starts, on each present() for spatial
 * sounds, and for all voices when the volumes change. Voices exist only while an output is
 * installed, because changing the output clears them first.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

#include <algorithm>

namespace engine {

AudioSystem::~AudioSystem() {
    stopAll();
}

void AudioSystem::setOutput(AudioOutput* output) {
    // Voice numbers mean something only to the output that gave them, so they are stopped before
    // the pointer changes.
    stopAll();
    output_ = output;
}

void AudioSystem::setVolumes(const AudioVolumes& volumes) {
    AudioVolumes kept = volumes;
    kept.music = std::clamp(kept.music, 0.f, 1.f);
    kept.effects = std::clamp(kept.effects, 0.f, 1.f);
    if (kept == volumes_) return;
    volumes_ = kept;
    adjustAll();
}

int AudioSystem::play(SoundRequest request) {
    if (!output_ || request.clip.empty()) return 0;
    const Listener heard = listener();
    const int outputVoice =
        output_->start(request.clip, gainOf(request, heard), panOf(request, heard), request.loop);
    if (outputVoice == 0) return 0;
    const int id = nextId_++;
    // Read before the request is moved away. It later tells a sound whose owner is gone from one
    // that never had an owner, as both give null.
    const bool owned = request.owner.get() != nullptr;
    voices_.push_back({id, outputVoice, owned, std::move(request)});
    return id;
}

void AudioSystem::stop(int sound) {
    const auto found =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& voice) { return voice.id == sound; });
    if (found == voices_.end()) return;
    if (output_) output_->stop(found->outputVoice);
    voices_.erase(found);
}

bool AudioSystem::playing(int sound) const {
    const auto found =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& voice) { return voice.id == sound; });
    return found != voices_.end() && output_ && output_->playing(found->outputVoice);
}

AudioSystem::Listener AudioSystem::listener() const {
    const Camera* camera = Camera::main(world_);
    if (!camera) return {};
    return {camera->transform().position(), camera->transform().right()};
}

std::optional<Vec3> AudioSystem::whereHeard(const SoundRequest& request) {
    if (!request.spatial) return std::nullopt;
    if (const GameObject* owner = request.owner.get()) return owner->transform().position();
    return request.at;
}

float AudioSystem::gainOf(const SoundRequest& request, const Listener& heard) const {
    if (volumes_.muted) return 0.f;
    const float gain = std::clamp(request.volume, 0.f, 1.f) *
                       (request.bus == AudioBus::Music ? volumes_.music : volumes_.effects);
    const std::optional<Vec3> from = whereHeard(request);
    if (!from || !heard.position) return gain;
    const float distance = glm::length(*from - *heard.position);
    // The floor avoids dividing by zero when both distances are equal. With 5 and 60, a sound at
    // 32.5 gets 1 - 27.5 / 55 = 0.5, and squaring leaves a quarter of the gain.
    const float span = std::max(request.farDistance - request.nearDistance, 0.001f);
    const float fade = std::clamp(1.f - (distance - request.nearDistance) / span, 0.f, 1.f);
    // Squared, so that the fade sounds even rather than holding loud and dropping late.
    return gain * fade * fade;
}

float AudioSystem::panOf(const SoundRequest& request, const Listener& heard) {
    const std::optional<Vec3> from = whereHeard(request);
    if (!from || !heard.position) return 0.f;
    // Only the direction decides the pan: a level sound 30 degrees to the right of straight ahead
    // has a dot product of 0.5 and so a pan of 0.4, while one straight ahead or behind gets 0.
    const Vec3 offset = *from - *heard.position;
    const float distance = glm::length(offset);
    if (distance < 0.001f) return 0.f;
    // Never hard to one side: a sound beside the listener is still heard by the other ear.
    return std::clamp(glm::dot(offset / distance, heard.right), -1.f, 1.f) * 0.8f;
}

void AudioSystem::present() {
    if (!output_ || voices_.empty()) return;
    // Ended voices go first, so that the loop below adjusts only those still playing. A sound
    // whose owner is gone must be stopped before its voice is dropped, or a looping one would play
    // on with no handle left to stop it.
    std::erase_if(voices_, [&](const Voice& voice) {
        const bool ownerGone = voice.owned && !voice.request.owner.get();
        if (ownerGone) output_->stop(voice.outputVoice);
        return ownerGone || !output_->playing(voice.outputVoice);
    });
    const Listener heard = listener();
    for (const Voice& voice : voices_)
        if (voice.request.spatial)
            output_->adjust(voice.outputVoice, gainOf(voice.request, heard), panOf(voice.request, heard));
}

void AudioSystem::adjustAll() {
    if (!output_) return;
    const Listener heard = listener();
    for (const Voice& voice : voices_)
        output_->adjust(voice.outputVoice, gainOf(voice.request, heard), panOf(voice.request, heard));
}

void AudioSystem::stopAll() {
    if (output_)
        for (const Voice& voice : voices_)
            output_->stop(voice.outputVoice);
    voices_.clear();
}

} // namespace engine
