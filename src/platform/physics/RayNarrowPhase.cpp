/*
 * Sends one ray to the test that suits the object's shape and brings the answers back through the
 * caller's callback. A lone primitive goes straight to `report`, a compound is walked child by
 * child, and the rest is left to Bullet. The callback's closest fraction is the state these steps
 * share: a reported hit may lower it, and later tests are cut off against it.
 */
#include "platform/physics/RayNarrowPhase.h"

#include "platform/physics/PrimitiveRayCast.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace engine {
namespace {

// Hands the callback a closed-form hit nearer than the closest so far, as Bullet's convex cast does.
void report(const btTransform& from, const btTransform& to, const btCollisionObject& object,
            const btCollisionShape& shape, const btTransform& placement, int childIndex,
            btCollisionWorld::RayResultCallback& callback) {
    const auto hit = PrimitiveRayCast::test(from.getOrigin(), to.getOrigin(), shape, placement);
    // Bullet's result callbacks start at a closest fraction of 1, so a hit exactly at the
    // segment's end is dropped then, as is one that ties with the closest so far.
    if (!hit || !(hit->fraction < callback.m_closestHitFraction)) return;
    btCollisionWorld::LocalShapeInfo child{-1, childIndex};
    btVector3 normal = hit->normal;
    // A negative index means the shape is not a compound's child, and the callback then gets no
    // shape info. `child` lives in this stack frame, so its address holds only during the call.
    btCollisionWorld::LocalRayResult result(&object, childIndex >= 0 ? &child : nullptr, normal,
                                            hit->fraction);
    callback.addSingleResult(result, true);
}

// For a compound's child Bullet answers itself: reports the child's index as Bullet's own compound
// test does, unless the child's shape names a part of its own (a mesh's triangle).
struct ChildRayCallback : btCollisionWorld::RayResultCallback {
    ChildRayCallback(int index, btCollisionWorld::RayResultCallback& whole) : child(index), user(whole) {
        // Bullet prunes against the callback it is handed, so this one has to begin with the
        // caller's limit and flags.
        m_closestHitFraction = user.m_closestHitFraction;
        m_flags = user.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        if (!result.m_localShapeInfo) result.m_localShapeInfo = &info;
        const btScalar answer = user.addSingleResult(result, normalInWorldSpace);
        // The caller decides how far a hit shortens the ray, so its limit is copied back before
        // Bullet goes on within this child.
        m_closestHitFraction = user.m_closestHitFraction;
        return answer;
    }
    int child;
    btCollisionWorld::RayResultCallback& user;
};

void testCompound(const btTransform& from, const btTransform& to, const btCollisionObject& object,
                  const btCompoundShape& compound, btCollisionWorld::RayResultCallback& callback) {
    const btTransform& placement = object.getWorldTransform();
    // With a callback that keeps the nearest hit, primitive children met at 0.6, 0.8 and 0.3
    // report only the first and the third.
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape& shape = *compound.getChildShape(i);
        const btTransform childPlacement = placement * compound.getChildTransform(i);
        if (PrimitiveRayCast::handles(shape)) {
            report(from, to, object, shape, childPlacement, i, callback);
            continue;
        }
        const btCollisionObjectWrapper wrap(nullptr, &shape, &object, childPlacement, -1, i);
        ChildRayCallback childCallback(i, callback);
        btCollisionWorld::rayTestSingleInternal(from, to, &wrap, childCallback);
    }
}

} // namespace

void RayNarrowPhase::test(const btTransform& from, const btTransform& to, const btCollisionObject& object,
                          btCollisionWorld::RayResultCallback& callback) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (PrimitiveRayCast::handles(*shape)) {
        report(from, to, object, *shape, object.getWorldTransform(), -1, callback);
    } else if (shape->isCompound()) {
        testCompound(from, to, object, *static_cast<const btCompoundShape*>(shape), callback);
    } else {
        // Bullet takes the object as non-const but only reads it.
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&object), shape,
                                        object.getWorldTransform(), callback);
    }
}

} // namespace engine
