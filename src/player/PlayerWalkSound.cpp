/*
 * Uses found as a gate: a request that gets through plays the clip, closes the gate and schedules
 * setFalse to open it again after the delay.
 */
#include "player/PlayerWalkSound.h"

void PlayerWalkSound::onStart() {
    // Replaces whatever the scene assigned with this object's own source.
    audioSource = getComponent<engine::AudioSource>();
}

void PlayerWalkSound::FootSoundForUpdate(float delay) {
    if (found) return;
    engine::AudioSource& sound = *audioSource;
    sound.playOneShot(sound.clip);
    found = true;
    invoke("setFalse", delay);
}

void PlayerWalkSound::reflect(engine::ClassBuilder<PlayerWalkSound>& c) {
    c.field("audioSource", &PlayerWalkSound::audioSource);
    c.field("found", &PlayerWalkSound::found);
    c.method("FootSoundForUpdate", &PlayerWalkSound::FootSoundForUpdate);
    c.method("setFalse", &PlayerWalkSound::setFalse);
}

ENGINE_REGISTER(PlayerWalkSound)
