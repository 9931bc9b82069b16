/*
 * Lists the widget fields open to reflection and reads two-number vectors from JSON.
 */
#include "platform/ui/Widget.h"

namespace engine {

void Widget::reflect(ClassBuilder<Widget>& c) {
    c.field("size", &Widget::size);
    c.field("raycastTarget", &Widget::raycastTarget);
    c.field("anchor", &Widget::anchor);
    c.field("shortcut", &Widget::shortcut);
}

void FieldCodec<glm::vec2>::read(const Json& j, glm::vec2& out, ReadContext&) {
    // Checked first, so both elements exist when they are read below.
    if (!j.is_array() || j.size() != 2) throwFieldType(j, "an array of 2 numbers");
    out = {readNumber(j[0]), readNumber(j[1])};
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Widget, "Widget")
