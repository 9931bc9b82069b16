#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

#include <vector>

// Opens the control room level's opening dialogue a few seconds into the level.
class Level3_Dialogues : public engine::Behaviour {
public:
    engine::Ref<DialogueTrigger> Dialogue;

    void onStart() override;
    static void reflect(engine::ClassBuilder<Level3_Dialogues>& c);

private:
    engine::Routine FirstDialogue();
};
