/*
 * Carries the language index between the localization system and the toggles: SetData reads it
 * into them, SaveData writes it back through SetLanguage.
 */
#include "story/LanguageOptions.h"

#include "platform/core/World.h"
#include "platform/localization/Localization.h"

void LanguageOptions::onStart() {
    SetData();
}

void LanguageOptions::SetData() {
    const size_t current = static_cast<size_t>(world().system<engine::Localization>().currentLanguage());
    // An index past the last toggle leaves the toggles as they are; a negative one would become a
    // huge size_t and fail the same check.
    if (current < LanguageToggles.size()) LanguageToggles[current]->setIsOn(true);
}

void LanguageOptions::SaveData() {
    // With several toggles on, the highest index is set last and stays.
    for (size_t i = 0; i < LanguageToggles.size(); ++i)
        if (LanguageToggles[i]->isOn) SetLanguage(static_cast<int>(i));
}

void LanguageOptions::SetLanguage(int index) {
    world().system<engine::Localization>().setLanguage(index);
}

void LanguageOptions::reflect(engine::ClassBuilder<LanguageOptions>& c) {
    c.field("LanguageToggles", &LanguageOptions::LanguageToggles);
    c.method("SetData", &LanguageOptions::SetData);
    c.method("SaveData", &LanguageOptions::SaveData);
    c.method("SetLanguage", &LanguageOptions::SetLanguage);
}

ENGINE_REGISTER(LanguageOptions)
