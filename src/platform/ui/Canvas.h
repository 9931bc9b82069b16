#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Widget.h"

#include <glm/vec2.hpp>

namespace engine {

// The root of an interface hierarchy. Its widgets are laid out on a reference canvas (in canvas
// units, (0, 0) the screen centre, y up) that is scaled to the screen. With `expand` (the
// default) the whole reference canvas always fits: on screens wider than it the height decides
// the scale, on narrower ones the width, and the spare room goes to the sides or to the top and
// bottom, where widgets anchored to the edges follow them (UiSystem). Without it the scale blends
// the width ratio (matchWidthOrHeight 0) and the height ratio (1) geometrically.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.f;
    bool expand = true;
    // Canvas units; 0 for none. Labels are drawn at least this high and buttons, sliders, toggles
    // and sticks reach at least this far each way, so that a phone's text stays readable and its
    // controls can be hit with a finger. The defaults hold on a 6-inch phone of any shape from
    // 4:3 to 21:9, where the 720 units of the reference height are at least 60 mm: 51 units are
    // 12 pt (4.23 mm) and 84 units 7 mm there.
    float minimumFontSize = 51.f;
    float minimumTouchSize = 84.f;

    // Screen pixels per canvas unit on a screen of `screenSize` pixels.
    float scaleFactor(glm::vec2 screenSize) const;

    static void reflect(ClassBuilder<Canvas>& c);
};

} // namespace engine
