#include "story/TurnOnAnotherTrigger.h"

#include "platform/core/Log.h"
#include "platform/store/Settings.h"

namespace {
constexpr const char* tutorialLinkName = "2";
constexpr const char* tutorialKey = "Tutorial";
} // namespace

void TurnOnAnotherTrigger::onDisable() {
    TriggerToOn->setActive(true);
    TriggerToOff->setActive(false);
    if (gameObject().name() != tutorialLinkName) return;
    // Set without a save of its own, as the other progress keys are saved with the next save.
    engine::Settings::setInt(tutorialKey, 1);
    engine::Log::message("Start Level");
}

void TurnOnAnotherTrigger::reflect(engine::ClassBuilder<TurnOnAnotherTrigger>& c) {
    c.field("TriggerToOn", &TurnOnAnotherTrigger::TriggerToOn);
    c.field("TriggerToOff", &TurnOnAnotherTrigger::TriggerToOff);
}

ENGINE_REGISTER(TurnOnAnotherTrigger)
