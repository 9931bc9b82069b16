/*
 * Keeps a value within a range and tracks whether a pointer holds the handle; the bindings run on
 * release, not while the value changes.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

namespace engine {

void Slider::setValue(float v) {
    // std::clamp needs its low bound first, so a range with minValue above maxValue is put in
    // order here.
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

bool Slider::beginDrag() {
    if (!canReact()) return false;
    dragging_ = true;
    return true;
}

bool Slider::drag(float v) {
    if (!canReact()) return false;
    setValue(v);
    return true;
}

bool Slider::release() {
    // Cleared before the check, so a slider disabled in mid-drag does not stay held.
    dragging_ = false;
    if (!canReact()) return false;
    invokeAll(onRelease);
    return true;
}

void Slider::reflect(ClassBuilder<Slider>& c) {
    c.base<Widget>();
    c.field("value", &Slider::value);
    c.field("minValue", &Slider::minValue);
    c.field("maxValue", &Slider::maxValue);
    c.field("interactable", &Slider::interactable);
    c.field("onRelease", &Slider::onRelease);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Slider, "Slider")
