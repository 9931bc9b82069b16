/*
 * Polls the guard each frame and reacts once when it is no longer active, with show as the
 * one-time latch. The box collider carries the room's state: opening turns it into a trigger,
 * which lets the hero's entry be reported, and that entry turns it solid again.
 */
#include "story/ControlRoomTrigger.h"

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "story/StoryObjects.h"

void ControlRoomTrigger::onStart() {
    // Hidden at the start; nothing in this class shows these objects again.
    for (const auto& object : NeedToOff)
        object->setActive(false);
}

void ControlRoomTrigger::onUpdate() {
    if (story::isActiveInScene(enemy) || !show) return;
    engine::Log::message("test");
    setRoomTrigger(true);
    BeamGunDialogue->TriggerDialogue();
    // Without this the box would be reopened and the dialogue restarted in every later frame.
    show = false;
}

void ControlRoomTrigger::onTriggerEntered(engine::Collider& other) {
    // Other colliders passing through neither close the room nor hand out the guns.
    if (!story::isHero(other)) return;
    setRoomTrigger(false);
    Hallow->setActive(false);
    for (const auto& gun : HelicopterBeamGuns)
        gun->setActive(true);
    dialogue->TriggerDialogue();
}

void ControlRoomTrigger::setRoomTrigger(bool isTrigger) {
    engine::BoxCollider* box = gameObject().getComponent<engine::BoxCollider>();
    if (!box)
        throw engine::MissingReferenceError("the control room \"" + gameObject().name() +
                                            "\" has no BoxCollider");
    box->isTrigger = isTrigger;
    box->markShapeChanged();
}

void ControlRoomTrigger::reflect(engine::ClassBuilder<ControlRoomTrigger>& c) {
    c.field("timeline", &ControlRoomTrigger::timeline);
    c.field("enemy", &ControlRoomTrigger::enemy);
    c.field("Hallow", &ControlRoomTrigger::Hallow);
    c.field("cam", &ControlRoomTrigger::cam);
    c.field("BeamGunDialogue", &ControlRoomTrigger::BeamGunDialogue);
    c.field("dialogue", &ControlRoomTrigger::dialogue);
    c.field("HelicopterBeamGuns", &ControlRoomTrigger::HelicopterBeamGuns);
    c.field("show", &ControlRoomTrigger::show);
    c.field("play", &ControlRoomTrigger::play);
    c.field("NeedToOff", &ControlRoomTrigger::NeedToOff);
}

ENGINE_REGISTER(ControlRoomTrigger)
