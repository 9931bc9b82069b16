#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

// The blast on the ship: the hero arriving plays the blast cut-scene with the cut-scene camera;
// when it is over the level trigger is switched on and the blast dialogue opens.
class BombBlast : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> BlastTimeline;
    engine::Ref<engine::GameObject> cam;
    engine::Ref<DialogueTrigger> dialogue;
    engine::Ref<engine::GameObject> levelTrigger;
    bool play = false;

    void onTriggerEntered(engine::Collider& other) override;
    void onUpdate() override;
    static void reflect(engine::ClassBuilder<BombBlast>& c);
};
