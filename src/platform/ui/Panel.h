#pragma once

#include "platform/ui/Widget.h"

namespace engine {

// A panel of the interface: a backdrop rectangle whose object holds other widgets. Buttons bind
// its show and hide to open and close it.
class Panel : public Widget {
public:
    Color color{0.f, 0.f, 0.f, 0.6f};

    void show() { gameObject().setActive(true); }
    void hide() { gameObject().setActive(false); }

    static void reflect(ClassBuilder<Panel>& c);
};

} // namespace engine
