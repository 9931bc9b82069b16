#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <vector>

class btCollisionObject;
class btCollisionWorld;
class btVector3;

namespace engine {

class Collider;
class GridIndexedBroadphase;

// Rays, sphere sweeps and sphere overlaps against one Bullet world as it stands: the caller brings
// its colliders up to date first. Only the target's layer filters (a query has no layer of its own).
class PhysicsQueries {
public:
    // `grid` is the world's broadphase.
    PhysicsQueries(btCollisionWorld& world, GridIndexedBroadphase& grid) : world_(world), grid_(grid) {}

    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                 RaycastHit* hit) const;
    // What the sphere overlaps where it starts is not in its way.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    LayerMask mask, RaycastHit* hit) const;
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask) const;
    bool checkSphere(const Vec3& center, float radius, LayerMask mask) const;

private:
    static bool fillHit(const btCollisionObject* object, int childIndex, const btVector3& point,
                        const btVector3& normal, float distance, RaycastHit* hit);

    btCollisionWorld& world_;
    GridIndexedBroadphase& grid_;
};

} // namespace engine
