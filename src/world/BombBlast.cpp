/*
 * Entry starts the cut-scene and raises `play`; onUpdate then polls the player and, at its end,
 * gives the camera back and moves the story on.
 */
#include "world/BombBlast.h"

#include "story/StoryObjects.h"

void BombBlast::onTriggerEntered(engine::Collider& other) {
    if (!story::isHero(other)) return;
    story::setCutsceneCamera(cam, true);
    play = true;
    BlastTimeline->setActive(true);
}

void BombBlast::onUpdate() {
    if (!play || story::isPlaying(BlastTimeline)) return;
    story::setCutsceneCamera(cam, false);
    // Lowered so that the follow-up runs once per entry and not in each frame after the cut-scene.
    play = false;
    levelTrigger->setActive(true);
    dialogue->TriggerDialogue();
}

void BombBlast::reflect(engine::ClassBuilder<BombBlast>& c) {
    c.field("BlastTimeline", &BombBlast::BlastTimeline);
    c.field("cam", &BombBlast::cam);
    c.field("dialogue", &BombBlast::dialogue);
    c.field("levelTrigger", &BombBlast::levelTrigger);
    c.field("play", &BombBlast::play);
}

ENGINE_REGISTER(BombBlast)
