#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"

// Plays the sound of a revealed star.
class StarSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audioSrc;

    void playSound();

    static void reflect(engine::ClassBuilder<StarSound>& c);
};
