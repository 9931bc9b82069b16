/*
 * Opens a trigger's dialogue in the scene's one box: the box kept from last time is tried first,
 * the scene is searched only when that one no longer fits, and finding none throws.
 */
#include "story/DialogueTrigger.h"

#include "platform/core/World.h"
#include "story/DialogueManager.h"

namespace {

// The box made last, or else the first active one in the scene: each search walks the whole scene.
DialogueManager* dialogueManagerOf(engine::World& world) {
    DialogueManager* manager = DialogueManager::latest.get();
    // The static reference is shared by all worlds, so a box from another world or a switched-off
    // one must be passed over.
    if (!manager || &manager->world() != &world || !manager->gameObject().activeInHierarchy()) {
        manager = world.findObjectOfType<DialogueManager>();
        // A failed search leaves nothing stored, so the next call searches again.
        DialogueManager::latest = manager;
    }
    return manager;
}

} // namespace

void DialogueTrigger::TriggerDialogue() {
    DialogueManager* manager = dialogueManagerOf(world());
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
