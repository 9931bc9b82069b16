#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"

// Starts at most one walk sound per pause, however often the scene asks for one.
class PlayerWalkSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audioSource;

    // Bound by the scene; `delay` is the pause in seconds before the next sound may start.
    void FootSoundForUpdate(float delay);

    void onStart() override;

    static void reflect(engine::ClassBuilder<PlayerWalkSound>& c);

private:
    void setFalse() { found = false; } // called by name when the pause runs out

    bool found = false; // a sound was played and its pause has not run out
};
