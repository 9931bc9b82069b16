#include "platform/physics/ColliderLookup.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace engine {

Collider* colliderOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    // Every shape of ours points at its collider, which takes the shape out of Bullet as it goes.
    return static_cast<Collider*>(shape->getUserPointer());
}

Collider* colliderIn(const btCollisionObjectWrapper* wrap, int childIndex) {
    // A compound's child arrives with the child's own shape; a mesh's triangle with a shape of its own.
    if (auto* collider = static_cast<Collider*>(wrap->getCollisionShape()->getUserPointer())) return collider;
    return colliderOf(wrap->getCollisionObject(), childIndex);
}

} // namespace engine
