/*
 * Computes how many screen pixels one canvas unit covers, and registers the canvas's settings as
 * scene fields.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::scaleFactor(glm::vec2 screenSize) const {
    // A degenerate reference or screen would give infinities; such a canvas keeps one pixel per unit.
    if (!(referenceResolution.x > 0.f && referenceResolution.y > 0.f && screenSize.x > 0.f &&
          screenSize.y > 0.f))
        return 1.f;
    // The smaller ratio keeps both sides on screen: 2560x1080 over 1280x720 gives min(2, 1.5) =
    // 1.5.
    if (expand) return std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms treats doubling and halving as equal opposites: ratios 2 and 0.5 at
    // match 0.5 give 2^0 = 1, where a plain average gives 1.25.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::reflect(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("expand", &Canvas::expand);
    c.field("minimumFontSize", &Canvas::minimumFontSize);
    c.field("minimumTouchSize", &Canvas::minimumTouchSize);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Canvas, "Canvas")
