/*
 * Completes the level from the entry callback alone, after three checks that each end the call
 * quietly.
 */
#include "story/Level3_Trigger.h"

#include "level/UIManager.h"
#include "platform/core/Log.h"
#include "story/StoryObjects.h"

void Level3_Trigger::onTriggerEntered(engine::Collider& other) {
    // A none reference counts as inactive: it passes this check but stops at the next one.
    if (story::isActiveInScene(lastEnemy)) return;
    if (!story::isActiveInScene(player)) return;
    if (!story::isHero(other)) return;
    engine::Log::message("test");
    UIManager::instance->levelComplete();
}

void Level3_Trigger::reflect(engine::ClassBuilder<Level3_Trigger>& c) {
    c.field("lastEnemy", &Level3_Trigger::lastEnemy);
    c.field("player", &Level3_Trigger::player);
}

ENGINE_REGISTER(Level3_Trigger)
