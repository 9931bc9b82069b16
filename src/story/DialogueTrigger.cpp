#include "story/DialogueTrigger.h"

#include "platform/core/Log.h"

void DialogueTrigger::TriggerDialogue() {
    // The dialogue box is not built yet; the request is written down so runs show it.
    engine::Log::message("[dialogue] " + gameObject().name());
}

void DialogueTrigger::reflect(engine::ClassBuilder<DialogueTrigger>& c) {
    c.method("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
}

ENGINE_REGISTER(DialogueTrigger)
