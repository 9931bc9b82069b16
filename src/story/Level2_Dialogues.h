#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

#include <vector>

// Opens the harbour's opening dialogue (the first of its dialogues) a few seconds into the level.
class Level2_Dialogues : public engine::Behaviour {
public:
    std::vector<engine::Ref<DialogueTrigger>> Dialogues;

    void onStart() override;
    static void reflect(engine::ClassBuilder<Level2_Dialogues>& c);

private:
    engine::Routine FirstDialogue();
};
