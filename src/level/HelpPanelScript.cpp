/*
 * Steps through help pages while time stands still, and remembers that they were seen. A start
 * with the stored mark set switches the object off; otherwise the stop is scheduled and the page
 * line written. Each setPanels call moves one page on, and the call after the last page restores
 * time and stores the mark.
 */
#include "level/HelpPanelScript.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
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
    // GameManager::onStart sets the scale to 1, so stopping time right here could be undone by a
    // later start.
    invoke("lateScene", stopDelay);
    showPageCount();
}

void HelpPanelScript::showPageCount() {
    engine::Text* label = pageCount.get();
    if (!label) return;
    const size_t pages = Panels.size();
    label->text = pages < 2 ? std::string()
                            : world().system<engine::Localization>().text(pagePhrase) + " " +
                                  std::to_string(count + 1) + " / " + std::to_string(pages);
}

void HelpPanelScript::lateScene() {
    engine::Log::message("123123");
    engine::Time::setTimeScale(0.f);
}

// With three pages, the first two calls show pages 2 and 3, and the third closes the help.
void HelpPanelScript::setPanels() {
    ++count;
    if (count < static_cast<int>(Panels.size())) {
        Panels[count - 1]->setActive(false);
        Panels[count]->setActive(true);
        showPageCount();
        return;
    }
    engine::Time::setTimeScale(1.f);
    engine::Settings::setInt(firstTimeKey, helpSeen);
    gameObject().setActive(false);
}

void HelpPanelScript::reflect(engine::ClassBuilder<HelpPanelScript>& c) {
    c.field("Panels", &HelpPanelScript::Panels);
    c.field("count", &HelpPanelScript::count);
    c.field("pageCount", &HelpPanelScript::pageCount);
    c.field("pagePhrase", &HelpPanelScript::pagePhrase);
    c.method("setPanels", &HelpPanelScript::setPanels);
    c.method("lateScene", &HelpPanelScript::lateScene);
}

ENGINE_REGISTER(HelpPanelScript)
