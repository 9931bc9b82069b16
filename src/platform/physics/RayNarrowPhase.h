#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace engine {

// One ray against one object, as btCollisionWorld::rayTestSingle answers it and with the same
// reports to the callback (fraction, world normal, a compound's child index in the shape info), but
// with spheres, boxes and capsules, alone or as a compound's children, answered in closed form.
// Every other shape goes to Bullet.
class RayNarrowPhase {
public:
    static void test(const btTransform& from, const btTransform& to, const btCollisionObject& object,
                     btCollisionWorld::RayResultCallback& callback);
};

} // namespace engine
