/*
 * Starts the bomb cut-scene on the hero's entry, waits for its end in onUpdate and leaves the
 * dialogue to a delayed routine. `play` links the callbacks: it is true from entry until the
 * cut-scene is seen to have stopped.
 */
#include "world/BombTrigger.h"

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "story/DialogueTrigger.h"
#include "story/StoryObjects.h"

namespace {
constexpr float dialogueDelay = 3.f;
}

void BombTrigger::onTriggerEntered(engine::Collider& other) {
    if (!story::isHero(other)) return;
    engine::Log::message("PlayTimeline");
    Timeline->setActive(true);
    play = true;
    story::setCutsceneCamera(cam, true);
    engine::BoxCollider* box = gameObject().getComponent<engine::BoxCollider>();
    if (!box)
        throw engine::MissingReferenceError("the bomb trigger \"" + gameObject().name() +
                                            "\" has no BoxCollider");
    // A solid box reports no further trigger entries, so the cut-scene cannot be started twice;
    // markShapeChanged follows the new value.
    box->isTrigger = false;
    box->markShapeChanged();
    hallow->setActive(false);
    shipHallow->setActive(true);
}

void BombTrigger::onUpdate() {
    if (!play || story::isPlaying(Timeline)) return;
    engine::Log::message("end timeline");
    story::setCutsceneCamera(cam, false);
    // The 3 seconds count from the cut-scene's end, as the routine starts only here.
    startRoutine(showDialogue(), "showDialogue");
    play = false;
}

engine::Routine BombTrigger::showDialogue() {
    co_await engine::waitSeconds(dialogueDelay);
    DialogueTrigger::of(Dialogue).TriggerDialogue();
}

void BombTrigger::reflect(engine::ClassBuilder<BombTrigger>& c) {
    c.field("Timeline", &BombTrigger::Timeline);
    c.field("hallow", &BombTrigger::hallow);
    c.field("shipHallow", &BombTrigger::shipHallow);
    c.field("play", &BombTrigger::play);
    c.field("Dialogue", &BombTrigger::Dialogue);
    c.field("cam", &BombTrigger::cam);
}

ENGINE_REGISTER(BombTrigger)
