#pragma once

#include "platform/core/Color.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace testing_support {

// A phone screen: its size in pixels and the edges the phone keeps for itself.
struct ScreenShape {
    const char* name;
    glm::vec2 pixels;
    engine::ScreenInsets safe;
};

// 4:3, 16:9, 19.5:9, 20:9 and 21:9 at 1080 pixels high; the long phones with a notch and a
// gesture bar.
const std::vector<ScreenShape>& phoneShapes();

// Pixels per millimetre of a phone of that shape with a 6-inch diagonal.
float pixelsPerMillimetre(const ScreenShape& shape);

// What a player sees of the interface: the controls and labels that are drawn and not hidden
// behind a panel that covers the whole screen, and only what an open modal card holds.
struct SeenItem {
    std::string path;
    enum class Kind { Control, Label, Picture } kind = Kind::Picture;
    engine::ScreenRect rect; // a label's: the room its lines take
    engine::ScreenRect box;  // labels: the box they are laid out in
    float textPixels = 0.f;  // labels: the font's pixel height
    bool inButton = false;   // labels: a button's own label
    // The see-through panels drawn over it afterwards, in drawing order.
    std::vector<engine::Color> veils;
};

std::vector<SeenItem> seenItems(engine::World& world);

// Everything wrong with the layout on this screen, one line each: pieces off the screen or out
// of the safe area, controls on top of each other, labels over each other or out of their box,
// text under 12 pt and controls under 7 mm on a 6-inch phone, and pieces off an open modal card.
std::vector<std::string> layoutProblems(engine::World& world, const ScreenShape& shape);

} // namespace testing_support
