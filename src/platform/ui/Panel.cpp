/*
 * Reflects Panel on top of Widget, exposing two fields and two methods by name.
 */
#include "platform/ui/Panel.h"

namespace engine {

void Panel::reflect(ClassBuilder<Panel>& c) {
    c.base<Widget>();
    c.field("color", &Panel::color);
    c.field("modal", &Panel::modal);
    // Registered methods are what a Binding can name as its action.
    c.method("show", &Panel::show);
    c.method("hide", &Panel::hide);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Panel, "Panel")
