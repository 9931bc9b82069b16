#pragma once

#include "platform/core/Reflect.h"

// The harbour's end at the ferry: the hero arriving plays the blast cut-scene with the cut-scene
// camera, and the level is complete when it is over. Entering again plays the ending again.
class Level2Trigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> BlastTimeline;
    engine::Ref<engine::GameObject> cam;
    bool play = false;

    void onTriggerEntered(engine::Collider& other) override;
    void onUpdate() override;
    static void reflect(engine::ClassBuilder<Level2Trigger>& c);
};
