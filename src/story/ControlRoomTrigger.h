#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

#include <vector>

// The control room: solid while its guard stands; once the guard is gone it opens (its box becomes
// a trigger volume) and says so; the hero entering it gets the bee's beam guns, and it closes again.
class ControlRoomTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> timeline; // not read
    engine::Ref<engine::GameObject> enemy;
    engine::Ref<engine::GameObject> Hallow;
    engine::Ref<engine::GameObject> cam; // not read
    engine::Ref<DialogueTrigger> BeamGunDialogue;
    engine::Ref<DialogueTrigger> dialogue;
    std::vector<engine::Ref<engine::GameObject>> HelicopterBeamGuns;
    bool show = true;
    bool play = false; // not read
    std::vector<engine::Ref<engine::GameObject>> NeedToOff;

    void onStart() override;
    void onUpdate() override;
    void onTriggerEntered(engine::Collider& other) override;
    static void reflect(engine::ClassBuilder<ControlRoomTrigger>& c);

private:
    void setRoomTrigger(bool isTrigger);
};
