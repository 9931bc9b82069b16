#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <optional>

class btCollisionShape;

namespace engine {

// Whether a sphere overlaps a sphere, a box or a capsule, in closed form where Bullet would run GJK.
// The shapes are the ones Bullet's collision algorithms and GJK's distance see: a core (a sphere's
// centre, a capsule's segment, a box's half extents less its margin) grown by the shape's margin, so
// a box has corners rounded by its margin. Touching counts as overlapping.
class PrimitiveOverlap {
public:
    // Whether a sphere of `radius` around `center` overlaps `shape` placed at `placement` (a rotation and
    // a position); none when `shape` is not one of the three, which goes to Bullet.
    static std::optional<bool> sphereOverlaps(const btVector3& center, btScalar radius,
                                              const btCollisionShape& shape, const btTransform& placement);
};

} // namespace engine
