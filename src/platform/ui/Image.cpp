/*
 * Registers the image's four fields under their own names, with no base class listed.
 */
#include "platform/ui/Image.h"

namespace engine {

void Image::reflect(ClassBuilder<Image>& c) {
    c.field("color", &Image::color);
    c.field("fillAmount", &Image::fillAmount);
    c.field("enabled", &Image::enabled);
    c.field("sprite", &Image::sprite);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Image, "Image")
