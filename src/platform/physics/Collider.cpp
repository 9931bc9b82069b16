/*
 * Puts a collider into the physics world when it is enabled and takes it out when it is disabled
 * or destroyed, with physics_ telling whether it is registered.
 */
#include "platform/physics/Collider.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    // Only unloading and the world's end destroy a collider that is still registered: no events then.
    if (physics_) physics_->removeCollider(*this, false);
}

// An attached collider answers with the body it was placed under. Until then the search climbs
// from its own object through the parents, and the nearest active and enabled body wins.
RigidBody* Collider::attachedRigidBody() const {
    if (attached_) return body_;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (RigidBody* body : o->getComponents<RigidBody>())
            if (body->isActiveAndEnabled()) return body;
    return nullptr;
}

// Without a physics world only the flag is set.
void Collider::markShapeChanged() {
    shapeStale_ = true;
    if (physics_) physics_->lookAgain(*this);
}

void Collider::onEnable() {
    if (!physics_) world().system<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->removeCollider(*this, true);
}

void Collider::reflect(ClassBuilder<Collider>& c) {
    c.field("isTrigger", &Collider::isTrigger);
    c.field("center", &Collider::center);
    c.field("isCharacter", &Collider::isCharacter);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Collider, "Collider")
