/*
 * Walks the level objects in order and opens the dialogue at the index of the first active one;
 * with none active it does nothing.
 */
#include "story/GetHelp.h"

#include "story/StoryObjects.h"

namespace {
constexpr size_t levelsWithHelp = 3;
}

void GetHelp::Help() {
    for (size_t i = 0; i < levelsWithHelp && i < HelpLevels.size(); ++i) {
        if (!story::isActiveInScene(HelpLevels[i])) continue;
        // HelpLevels[1] active opens Dialogues[1]; at() throws if that list is shorter.
        Dialogues.at(i)->TriggerDialogue();
        return;
    }
}

void GetHelp::reflect(engine::ClassBuilder<GetHelp>& c) {
    c.field("HelpLevels", &GetHelp::HelpLevels);
    c.field("Dialogues", &GetHelp::Dialogues);
    c.method("Help", &GetHelp::Help);
}

ENGINE_REGISTER(GetHelp)
