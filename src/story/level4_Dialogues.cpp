/*
 * Starts a routine in onStart that waits 4 seconds and then opens the dialogue in `first`, while
 * the level runs on.
 */
#include "story/level4_Dialogues.h"

namespace {
constexpr float openingDelay = 4.f;
}

void level4_Dialogues::onStart() {
    startRoutine(firstDialogue(), "firstDialogue");
}

engine::Routine level4_Dialogues::firstDialogue() {
    co_await engine::waitSeconds(openingDelay);
    first->TriggerDialogue();
}

void level4_Dialogues::reflect(engine::ClassBuilder<level4_Dialogues>& c) {
    c.field("first", &level4_Dialogues::first);
}

ENGINE_REGISTER(level4_Dialogues)
