#pragma once

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <optional>

class btCollisionShape;

namespace engine {

// A ray segment against a sphere, a box or a capsule in closed form, where Bullet would run an
// iterative convex cast for each. The shapes are the ones Bullet's support functions describe: a
// box its full size (the margin Bullet keeps inside it added back), a sphere and a capsule their
// radius. Like Bullet's cast, a ray that starts inside a shape or only touches its surface misses it.
class PrimitiveRayCast {
public:
    struct Hit {
        btScalar fraction; // along the segment, 0 at its start and 1 at its end
        btVector3 normal;  // in world space, unit length, against the ray
    };

    // Whether `shape` is one this class answers; every other shape goes to Bullet.
    static bool handles(const btCollisionShape& shape);
    // The first point where the segment from `from` to `to` enters `shape` placed at `placement`
    // (a rotation and a position), or none. `shape` must be one `handles` accepts.
    static std::optional<Hit> test(const btVector3& from, const btVector3& to, const btCollisionShape& shape,
                                   const btTransform& placement);
};

} // namespace engine
