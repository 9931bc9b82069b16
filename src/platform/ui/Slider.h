#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Widget.h"

#include <vector>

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
    // A pointer takes hold of the handle; false when not interactable or not active.
    bool beginDrag();
    bool drag(float v);
    // Lets go (ending a drag) and runs the release bindings.
    bool release();
    bool isDragging() const { return dragging_; }

    static void reflect(ClassBuilder<Slider>& c);

private:
    bool canReact() const { return interactable && isActiveAndEnabled(); }
    bool dragging_ = false;
};

} // namespace engine
