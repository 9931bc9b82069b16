/*
 * Drops pairs by layers first, then by shared body, then by the roles of the two objects, before
 * any shape is looked at.
 */
#include "platform/physics/BroadphasePairFilter.h"

#include "platform/physics/CollisionRole.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace engine {

bool BroadphasePairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // A body's user index 3 is its id, shared by the colliders that follow it.
    if (a->getUserIndex3() != 0 && a->getUserIndex3() == b->getUserIndex3()) return false;
    // Bits of both sides together: a trigger (4) with plain scenery (0) gives 4 and is dropped,
    // with a body (1) it gives 5 and stays.
    const int roles = a->getUserIndex() | b->getUserIndex();
    if (roles & roleTrigger) return (roles & roleBody) != 0;
    return (roles & roleDynamic) != 0;
}

} // namespace engine
