#pragma once

#include "platform/core/Reflect.h"
#include "story/DialogueTrigger.h"

#include <vector>

// The in-level help control: opens the help dialogue of the level being played (levels 1 to 3).
class GetHelp : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> HelpLevels; // levels 1, 2, 3
    std::vector<engine::Ref<DialogueTrigger>> Dialogues;     // their help dialogues, same order

    void Help();
    static void reflect(engine::ClassBuilder<GetHelp>& c);
};
