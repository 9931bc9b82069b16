#pragma once

#include "platform/core/Reflect.h"

// Opens a dialogue. (First cut: only the operation other classes call; the dialogue system comes later.)
class DialogueTrigger : public engine::Behaviour {
public:
    void TriggerDialogue();

    static void reflect(engine::ClassBuilder<DialogueTrigger>& c);
};
