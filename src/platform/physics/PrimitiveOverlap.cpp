/*
 * Turns each overlap question into one distance check: the sphere's centre is taken into the
 * shape's frame, the nearest point of the shape's core is found there, and the distance between
 * the two is held against both radii combined.
 */
#include "platform/physics/PrimitiveOverlap.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>

namespace engine {
namespace {

// The point of a box's core, centred on the origin, nearest to `point`.
btVector3 nearestInBox(const btVector3& point, const btVector3& half) {
    return {std::clamp(point.x(), -half.x(), half.x()), std::clamp(point.y(), -half.y(), half.y()),
            std::clamp(point.z(), -half.z(), half.z())};
}

} // namespace

std::optional<bool> PrimitiveOverlap::sphereOverlaps(const btVector3& center, btScalar radius,
                                                     const btCollisionShape& shape,
                                                     const btTransform& placement) {
    const btVector3 local = placement.invXform(center);
    btVector3 core;
    btScalar reach = radius;
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        core = btVector3(0, 0, 0);
        reach += static_cast<const btSphereShape&>(shape).getRadius();
        break;
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        core = nearestInBox(local, box.getHalfExtentsWithoutMargin());
        // With half extents of 0.5 and a margin of 0.04 the core ends at 0.46, so a sphere of
        // radius 1 centred at x = 1.4 is 0.94 away, within a reach of 1.04.
        reach += box.getMargin();
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        core = btVector3(0, 0, 0);
        core[axis] = std::clamp(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
        reach += capsule.getRadius();
        break;
    }
    default:
        return std::nullopt;
    }
    // Comparing squares needs no square root but relies on `reach` not being negative; a centre
    // inside a box's core gives 0 and so overlaps.
    return (local - core).length2() <= reach * reach;
}

} // namespace engine
