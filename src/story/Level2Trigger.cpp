/*
 * Splits the ending over two callbacks joined by `play`: entry starts the cut-scene and raises the
 * flag, and onUpdate polls until the player stops, then completes the level.
 */
#include "story/Level2Trigger.h"

#include "level/UIManager.h"
#include "story/StoryObjects.h"

void Level2Trigger::onTriggerEntered(engine::Collider& other) {
    if (!story::isHero(other)) return;
    story::setCutsceneCamera(cam, true);
    play = true;
    BlastTimeline->setActive(true);
}

void Level2Trigger::onUpdate() {
    if (!play || story::isPlaying(BlastTimeline)) return;
    story::setCutsceneCamera(cam, false);
    // Cleared so that the next frames do not complete the level again.
    play = false;
    UIManager::instance->levelComplete();
}

void Level2Trigger::reflect(engine::ClassBuilder<Level2Trigger>& c) {
    c.field("BlastTimeline", &Level2Trigger::BlastTimeline);
    c.field("cam", &Level2Trigger::cam);
    c.field("play", &Level2Trigger::play);
}

ENGINE_REGISTER(Level2Trigger)
