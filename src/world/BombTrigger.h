#pragma once

#include "platform/core/Reflect.h"

// The bomb on the ship: the hero arriving plays the bomb cut-scene with the cut-scene camera, swaps
// the hallway for the ship's hallway and makes its own volume solid so it fires once; 3 s after the
// cut-scene the bomb dialogue opens.
class BombTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Timeline;
    engine::Ref<engine::GameObject> hallow;
    engine::Ref<engine::GameObject> shipHallow;
    bool play = false;
    engine::Ref<engine::GameObject> Dialogue;
    engine::Ref<engine::GameObject> cam;

    void onTriggerEntered(engine::Collider& other) override;
    void onUpdate() override;
    static void reflect(engine::ClassBuilder<BombTrigger>& c);

private:
    engine::Routine showDialogue();
};
