/*
 * Caches the components that make a marker visible and switches them without touching the object's
 * active state. bind has to run before the other calls, and again when the marker may have
 * changed; it searches only if the object or its number of children differs. Without a bound
 * marker, show and setLabel do nothing and shown returns false.
 */
#include "combat/MarkerParts.h"

#include <algorithm>
#include <charconv>

namespace combat {

void MarkerParts::bind(engine::GameObject* marker) {
    if (!marker) {
        *this = MarkerParts{};
        return;
    }
    if (object_.get() != marker || marker->childCount() != childCount_) find(*marker);
}

void MarkerParts::find(engine::GameObject& marker) {
    object_ = &marker;
    picture_ = marker.getComponent<engine::Image>();
    label_ = marker.getComponent<engine::Text3D>();
    childPictures_.clear();
    childCount_ = marker.childCount();
    // The hit marker over the reticle comes and goes on its own.
    for (const auto& child : marker.children())
        if (auto* picture = child->getComponent<engine::Image>(); picture && child->name() != "HitMarker")
            childPictures_.emplace_back(picture);
}

void MarkerParts::show(bool shown) {
    if (engine::Image* picture = picture_.get()) picture->enabled = shown;
    // show(true) does not bring a text back: the caller has to write it again.
    if (engine::Text3D* text = label_.get(); text && !shown) text->text.clear();
    for (const auto& child : childPictures_)
        if (engine::Image* picture = child.get()) picture->enabled = shown;
}

bool MarkerParts::shown() const {
    const engine::GameObject* marker = object_.get();
    if (!marker || !marker->activeInHierarchy()) return false;
    // A picture decides before a text does; a marker with neither counts as shown while its object
    // is active.
    if (const engine::Image* picture = picture_.get()) return picture->enabled;
    if (const engine::Text3D* text = label_.get()) return !text->text.empty();
    return true;
}

void MarkerParts::setLabel(std::string_view mark, int metres) {
    engine::Text3D* text = label_.get();
    if (!text) return;
    char line[48];
    // The mark is cut to 28 bytes, which leaves 20 for the two spaces, the "m" and the number, at
    // most 11 characters with its sign.
    const size_t markLength = std::min(mark.size(), sizeof line - 20);
    std::copy_n(mark.data(), markLength, line);
    char* end = line + markLength;
    *end++ = ' ';
    end = std::to_chars(end, line + sizeof line - 2, metres).ptr;
    *end++ = ' ';
    *end++ = 'm';
    const std::string_view wanted(line, static_cast<size_t>(end - line));
    if (text->text != wanted) text->text.assign(wanted);
}

} // namespace combat
