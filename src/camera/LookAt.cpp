/*
 * Makes an aim object and looks up the raider once at start, then turns this object each frame
 * towards one of the two, as isRaider chooses.
 */
#include "camera/LookAt.h"

#include "platform/core/World.h"
#include "player/PlayerController.h"

void LookAt::onStart() {
    trans = world().createObject("Qwerty");
    raider = world().find("Raider");
}

void LookAt::onUpdate() {
    if (isRaider) {
        // No "Raider" in the scene (or it is gone): nothing to face.
        if (raider) transform().lookAt(raider->transform().position());
        return;
    }
    const engine::Ref<engine::GameObject> form = PlayerController::instance->ActiveGameObject();
    engine::Transform& aim = trans->transform();
    // The offset is not turned with the form: a form at (5, 0, 5) with offset (0, 2, 0) puts the
    // aim at (5, 2, 5), whichever way it faces.
    aim.setPosition(form->transform().position() + offset);
    aim.setRotation(form->transform().rotation());
    transform().lookAt(aim.position());
}

void LookAt::reflect(engine::ClassBuilder<LookAt>& c) {
    c.field("offset", &LookAt::offset);
    c.field("isRaider", &LookAt::isRaider);
}

ENGINE_REGISTER(LookAt)
