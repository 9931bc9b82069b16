/*
 * Starts a routine in onStart that waits 4 seconds and then opens the first dialogue, without
 * holding up the frame.
 */
#include "story/Level2_Dialogues.h"

#include "platform/core/Log.h"

namespace {
constexpr float openingDelay = 4.f;
}

void Level2_Dialogues::onStart() {
    engine::Log::message("test");
    startRoutine(FirstDialogue(), "FirstDialogue");
}

engine::Routine Level2_Dialogues::FirstDialogue() {
    co_await engine::waitSeconds(openingDelay);
    // An empty list throws here, after the wait, not at start.
    Dialogues.at(0)->TriggerDialogue();
}

void Level2_Dialogues::reflect(engine::ClassBuilder<Level2_Dialogues>& c) {
    c.field("Dialogues", &Level2_Dialogues::Dialogues);
}

ENGINE_REGISTER(Level2_Dialogues)
