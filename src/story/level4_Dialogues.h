#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

#include <vector>

// Opens the ship level's opening dialogue a few seconds into the level.
class level4_Dialogues : public engine::Behaviour {
public:
    engine::Ref<DialogueTrigger> first;

    void onStart() override;
    static void reflect(engine::ClassBuilder<level4_Dialogues>& c);

private:
    engine::Routine firstDialogue();
};
