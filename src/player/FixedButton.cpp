/*
 * Registers the pressed flag and the two pointer handlers under their names.
 */
#include "player/FixedButton.h"

void FixedButton::reflect(engine::ClassBuilder<FixedButton>& c) {
    c.field("Pressed", &FixedButton::Pressed);
    c.method("OnPointerDown", &FixedButton::OnPointerDown);
    c.method("OnPointerUp", &FixedButton::OnPointerUp);
}

ENGINE_REGISTER(FixedButton)
