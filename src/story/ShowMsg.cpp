/*
 * Turns the disabling of its object into the level's completion, with no condition on the cause.
 */
#include "story/ShowMsg.h"

#include "level/UIManager.h"
#include "platform/core/Log.h"

void ShowMsg::onDisable() {
    engine::Log::message("you can get beam gun for helicopter from control room");
    UIManager::instance->levelComplete();
}

void ShowMsg::reflect(engine::ClassBuilder<ShowMsg>&) {}

ENGINE_REGISTER(ShowMsg)
