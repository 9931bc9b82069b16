/*
 * Starts a routine in onStart that waits 4 seconds and then opens its single dialogue, leaving the
 * level running in the meantime.
 */
#include "story/Level3_Dialogues.h"

namespace {
constexpr float openingDelay = 4.f;
}

void Level3_Dialogues::onStart() {
    startRoutine(FirstDialogue(), "FirstDialogue");
}

engine::Routine Level3_Dialogues::FirstDialogue() {
    co_await engine::waitSeconds(openingDelay);
    Dialogue->TriggerDialogue();
}

void Level3_Dialogues::reflect(engine::ClassBuilder<Level3_Dialogues>& c) {
    c.field("Dialogue", &Level3_Dialogues::Dialogue);
}

ENGINE_REGISTER(Level3_Dialogues)
