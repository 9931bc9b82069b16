#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/ui/Widget.h"

namespace engine {

// A text label on the canvas.
class Text : public Widget {
public:
    std::string text;
    float fontSize = 28.f;
    Color color;

    static void reflect(ClassBuilder<Text>& c);
};

// Text standing in the 3D world.
class Text3D : public Component {
public:
    std::string text;
    float characterSize = 1.f;
    Color color;

    static void reflect(ClassBuilder<Text3D>& c);
};

} // namespace engine
