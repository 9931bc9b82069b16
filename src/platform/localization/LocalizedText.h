#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Text.h"

#include <string>

namespace engine {

// Puts the text of a named phrase, in the current language, into a label: at once when it is given
// a name different from the one it holds, and again whenever the language changes. A name that has
// no phrase shows as itself (see Localization).
class LocalizedText : public Behaviour {
public:
    // The label written; none means the Text on this component's own object.
    Ref<Text> text;
    std::string translationName;

    // Does nothing when the name is the one held, so a label being typed out keeps its text.
    void setTranslationName(const std::string& name);
    // Writes the current phrase into the label (an empty name leaves the label alone).
    void refresh();

    void onCreate() override;
    static void reflect(ClassBuilder<LocalizedText>& c);

private:
    Text& label();
    int language() const;
    bool registered_ = false;
    std::string shownName_; // the phrase last written into the label, and in which language
    int shownLanguage_ = -1;
};

} // namespace engine
