/*
 * Looks up the scene's DialogueManager afresh at each opening and passes it the dialogue held
 * here, so a trigger needs no manager wired to it. Scripts that hold a plain scene object go
 * through of() first and call TriggerDialogue on the result.
 */
#include "story/DialogueTrigger.h"

#include "platform/core/World.h"
#include "story/DialogueManager.h"

void DialogueTrigger::TriggerDialogue() {
    DialogueManager* manager = world().findObjectOfType<DialogueManager>();
    if (!manager)
        throw engine::MissingReferenceError("the scene has no DialogueManager to open the dialogue");
    manager->StartDialogue(dialogue);
}

DialogueTrigger& DialogueTrigger::of(const engine::Ref<engine::GameObject>& object) {
    DialogueTrigger* trigger = object->getComponent<DialogueTrigger>();
    if (!trigger)
        throw engine::MissingReferenceError("\"" + object->name() + "\" carries no DialogueTrigger");
    return *trigger;
}

void DialogueTrigger::reflect(engine::ClassBuilder<DialogueTrigger>& c) {
    c.field("dialogue", &DialogueTrigger::dialogue);
    c.method("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
}

ENGINE_REGISTER(DialogueTrigger)
