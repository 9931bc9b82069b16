#pragma once

#include "platform/ui/Widget.h"

namespace engine {

// A panel of the interface: a backdrop rectangle whose object holds other widgets. Buttons bind
// its show and hide to open and close it. A modal panel is a card over the dimmed scene: while it
// is open the rest of the interface is neither drawn nor reached by the pointer (see UiSystem).
class Panel : public Widget {
public:
    Color color{0.f, 0.f, 0.f, 0.6f};
    bool modal = false;

    void show() { gameObject().setActive(true); }
    void hide() { gameObject().setActive(false); }

    static void reflect(ClassBuilder<Panel>& c);
};

} // namespace engine
