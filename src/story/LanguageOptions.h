#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Toggle.h"

#include <vector>

// The language switch of the options panel: one toggle per language, in the order of the phrase
// tables' language list. The toggle of the saved language is on when the panel starts; saving the
// options makes the language whose toggle is on the current one.
class LanguageOptions : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Toggle>> LanguageToggles;

    void onStart() override;
    void SetData();
    void SaveData();
    // Makes the language with this index the current one (saved at once).
    void SetLanguage(int index);

    static void reflect(engine::ClassBuilder<LanguageOptions>& c);
};
