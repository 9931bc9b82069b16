/*
 * Starts the referenced audio source and logs the call; audioSrc must be set first.
 */
#include "level/StarSound.h"

#include "platform/core/Log.h"

void StarSound::playSound() {
    audioSrc->play();
    engine::Log::message("playsound");
}

void StarSound::reflect(engine::ClassBuilder<StarSound>& c) {
    c.field("audioSrc", &StarSound::audioSrc);
    c.method("playSound", &StarSound::playSound);
}

ENGINE_REGISTER(StarSound)
