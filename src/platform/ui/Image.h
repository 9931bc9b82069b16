#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"

namespace engine {

// An image widget: a colour and a fill amount (0..1, the part of the picture shown, for bars and
// countdowns). `enabled` hides the picture without switching its object off.
class Image : public Component {
public:
    Color color;
    float fillAmount = 1.f;
    bool enabled = true;
    std::string sprite;

    static void reflect(ClassBuilder<Image>& c);
};

} // namespace engine
