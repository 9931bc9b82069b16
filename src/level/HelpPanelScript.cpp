/*
 * Steps through the help pages on a first run and hides itself at once when the FirstTime setting
 * is not 0. Closing the last page restarts time and stores the marker that keeps the help away
 * later.
 */
#include "level/HelpPanelScript.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/Settings.h"

namespace {
constexpr const char* firstTimeKey = "FirstTime";
constexpr int helpSeen = 100;
constexpr float stopDelay = 0.1f;
} // namespace

void HelpPanelScript::onStart() {
    if (engine::Settings::getInt(firstTimeKey, 0) != 0) {
        gameObject().setActive(false);
        return;
    }
    // The delay keeps a scale of 1 set by another start method, as UIManager::onStart does, from
    // undoing the stop.
    invoke("lateScene", stopDelay);
}

void HelpPanelScript::lateScene() {
    engine::Log::message("123123");
    engine::Time::setTimeScale(0.f);
}

void HelpPanelScript::setPanels() {
    ++count;
    // With three panels, the first two calls swap pages and the third closes the help.
    if (count < static_cast<int>(Panels.size())) {
        Panels[count - 1]->setActive(false);
        Panels[count]->setActive(true);
        return;
    }
    engine::Time::setTimeScale(1.f);
    engine::Settings::setInt(firstTimeKey, helpSeen);
    gameObject().setActive(false);
}

void HelpPanelScript::reflect(engine::ClassBuilder<HelpPanelScript>& c) {
    c.field("Panels", &HelpPanelScript::Panels);
    c.field("count", &HelpPanelScript::count);
    c.method("setPanels", &HelpPanelScript::setPanels);
    c.method("lateScene", &HelpPanelScript::lateScene);
}

ENGINE_REGISTER(HelpPanelScript)
