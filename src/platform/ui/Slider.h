#pragma once

#include <vector>

#include "platform/ui/Binding.h"
#include "platform/ui/Widget.h"

namespace engine {

// A slider between minValue and maxValue. Dragging sets the value; letting go runs the release
// bindings (the form selector reads its value there).
class Slider : public Widget {
public:
    float value = 0.f;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool interactable = true;
    std::vector<Binding> onRelease;

    // Sets the value, kept within the range.
    void setValue(float v);
    bool drag(float v);
    bool release();

    static void reflect(ClassBuilder<Slider>& c);
};

} // namespace engine
