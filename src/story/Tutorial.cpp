/*
 * Runs the tutorial as a chain of timed routines and polled flags. A routine waits 2 seconds,
 * opens its step's dialogue and arms a flag; onUpdate sees the armed step's enemy gone, starts the
 * next routine and drops the flag.
 */
#include "story/Tutorial.h"

#include "level/UIManager.h"
#include "platform/core/Log.h"
#include "story/DialogueTrigger.h"
#include "story/StoryObjects.h"

namespace {
constexpr float stepDelay = 2.f;
}

void Tutorial::onStart() {
    startRoutine(First(), "First");
}

engine::Routine Tutorial::First() {
    engine::Log::message("first");
    co_await engine::waitSeconds(stepDelay);
    openStep(0);
    // Armed only after the dialogue has opened, so an enemy beaten during the wait advances the
    // script no earlier than that.
    first = true;
}

engine::Routine Tutorial::Second() {
    co_await engine::waitSeconds(stepDelay);
    openStep(1);
    second = true;
}

engine::Routine Tutorial::Third() {
    // The last step is armed before its dialogue opens.
    third = true;
    co_await engine::waitSeconds(stepDelay);
    openStep(2);
}

engine::Routine Tutorial::StartLevel() {
    co_await engine::waitSeconds(stepDelay);
    DialogueTrigger::of(StartLevelTrigger).TriggerDialogue();
}

void Tutorial::onUpdate() {
    // Switching ShowDialogue off stops the progress checks, but not a routine that is already
    // waiting.
    if (!ShowDialogue) return;
    if (first && enemyGone(0)) {
        engine::Log::message("Second Dialogue");
        startRoutine(Second(), "Second");
        // Dropped at once, or each later frame would start Second again while the enemy stays
        // gone.
        first = false;
    }
    if (second && enemyGone(1)) {
        engine::Log::message("Third Dialogue");
        startRoutine(Third(), "Third");
        second = false;
    }
    if (third && enemyGone(2)) {
        engine::Log::message("Start level Dialogue");
        UIManager::instance->levelComplete();
        third = false;
    }
}

void Tutorial::openStep(size_t step) {
    DialogueTrigger::of(TutorialTriggers.at(step)).TriggerDialogue();
}

// Destroyed and merely deactivated enemies both count as gone.
bool Tutorial::enemyGone(size_t step) const {
    return !story::isActiveInScene(TutorialEnemies.at(step));
}

void Tutorial::reflect(engine::ClassBuilder<Tutorial>& c) {
    c.field("TutorialEnemies", &Tutorial::TutorialEnemies);
    c.field("TutorialTriggers", &Tutorial::TutorialTriggers);
    c.field("StartLevelTrigger", &Tutorial::StartLevelTrigger);
    c.field("ShowDialogue", &Tutorial::ShowDialogue);
    c.field("first", &Tutorial::first);
    c.field("second", &Tutorial::second);
    c.field("third", &Tutorial::third);
    c.method("Second", &Tutorial::Second);
    c.method("Third", &Tutorial::Third);
    c.method("StartLevel", &Tutorial::StartLevel);
}

ENGINE_REGISTER(Tutorial)
