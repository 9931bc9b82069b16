/*
 * Registers the canvas label and the world label; only Text lists Widget as its base, as Text3D
 * derives directly from Component.
 */
#include "platform/ui/Text.h"

namespace engine {

void Text::reflect(ClassBuilder<Text>& c) {
    c.base<Widget>();
    c.field("text", &Text::text);
    c.field("fontSize", &Text::fontSize);
    c.field("color", &Text::color);
}

void Text3D::reflect(ClassBuilder<Text3D>& c) {
    c.field("text", &Text3D::text);
    c.field("characterSize", &Text3D::characterSize);
    c.field("color", &Text3D::color);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Text, "Text")
ENGINE_REGISTER_AS(engine::Text3D, "Text3D")
