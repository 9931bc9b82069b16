#include "platform/localization/LocalizedText.h"

#include "platform/core/World.h"
#include "platform/localization/Localization.h"

namespace engine {

void LocalizedText::onCreate() {
    // A label written before its object was first active (a dialogue page being typed, say) keeps
    // its text unless the name or the language changed since.
    if (translationName == shownName_ && language() == shownLanguage_) return;
    refresh();
}

int LocalizedText::language() const {
    return gameObject().world().system<Localization>().currentLanguage();
}

Text& LocalizedText::label() {
    if (Text* bound = text.get()) return *bound;
    if (Text* own = gameObject().getComponent<Text>()) return *own;
    throw MissingReferenceError("LocalizedText has no label: set \"text\" or put a Text on its object");
}

void LocalizedText::setTranslationName(const std::string& name) {
    if (name == translationName) return;
    translationName = name;
    refresh();
}

void LocalizedText::refresh() {
    if (translationName.empty()) return;
    Localization& localization = gameObject().world().system<Localization>();
    // A label on an object that has not yet been active joins when it is first written.
    if (!registered_) {
        localization.add(*this);
        registered_ = true;
    }
    label().text = localization.text(translationName);
    shownName_ = translationName;
    shownLanguage_ = localization.currentLanguage();
}

void LocalizedText::reflect(ClassBuilder<LocalizedText>& c) {
    c.field("text", &LocalizedText::text);
    c.field("translationName", &LocalizedText::translationName);
    c.method("refresh", &LocalizedText::refresh);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::LocalizedText, "LocalizedText")
