/*
 * Sets `reached` when a collider tagged "Player" enters; nothing here clears it, so leaving the
 * volume changes nothing.
 */
#include "level/ObjectivePoint.h"

#include "platform/physics/Collider.h"

void ObjectivePoint::onTriggerEntered(engine::Collider& other) {
    if (other.gameObject().compareTag("Player")) reached = true;
}

void ObjectivePoint::reflect(engine::ClassBuilder<ObjectivePoint>& c) {
    c.field("order", &ObjectivePoint::order);
    c.field("reached", &ObjectivePoint::reached);
}

ENGINE_REGISTER(ObjectivePoint)
