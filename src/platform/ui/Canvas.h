#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Widget.h"

#include <glm/vec2.hpp>

namespace engine {

// The root of an interface hierarchy. Its widgets are laid out on a reference canvas (in canvas
// units, (0, 0) the screen centre, y up) that is scaled to the screen: the scale blends the
// width ratio (matchWidthOrHeight 0) and the height ratio (1) geometrically.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.f;

    // Screen pixels per canvas unit on a screen of `screenSize` pixels.
    float scaleFactor(glm::vec2 screenSize) const;

    static void reflect(ClassBuilder<Canvas>& c);
};

} // namespace engine
