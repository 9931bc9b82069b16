#pragma once

#include "platform/core/Reflect.h"
#include "story/Dialogue.h"

// Holds one dialogue and opens it in the scene's dialogue box: the one way the game opens a dialogue.
class DialogueTrigger : public engine::Behaviour {
public:
    Dialogue dialogue;

    void TriggerDialogue();

    // The trigger on a scene object; a none object, or one without a trigger, throws a missing
    // reference that names it.
    static DialogueTrigger& of(const engine::Ref<engine::GameObject>& object);

    static void reflect(engine::ClassBuilder<DialogueTrigger>& c);
};
