#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"

#include <string>

// Plays a step sound when a collider leaves its trigger, never over itself or over the other sound.
class Footsteps : public engine::Behaviour {
public:
    std::string Move; // the step sound
    std::string land; // unused
    engine::Ref<engine::AudioSource> source;
    engine::Ref<engine::AudioSource> other; // while it plays, no step starts

    void onStart() override;
    void onTriggerLeft(engine::Collider& collider) override;

    static void reflect(engine::ClassBuilder<Footsteps>& c);
};
