/*
 * Compares the animator's current and next state names with openState late in the frame, and
 * touches the panel only when its visibility must change.
 */
#include "story/DialogueBox.h"

void DialogueBox::onLateUpdate() {
    const bool open = Anim->currentStateName() == openState || Anim->nextStateName() == openState;
    if (panel->activeSelf() != open) panel->setActive(open);
}

void DialogueBox::reflect(engine::ClassBuilder<DialogueBox>& c) {
    c.field("Anim", &DialogueBox::Anim);
    c.field("panel", &DialogueBox::panel);
    c.field("openState", &DialogueBox::openState);
}

ENGINE_REGISTER(DialogueBox)
