#pragma once

// Bullet's own answers, for tests that hold the engine's queries against them.

#include <btBulletCollisionCommon.h>

namespace physics_testing {

// Bullet's closest hit, with the compound child (or mesh triangle) it was reported for.
struct ClosestRayWithChild : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int child = -1;
};

// Whether Bullet's contact test found the two touching or overlapping.
struct Touching : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= 0.f) touching = true;
        return 0;
    }
    bool touching = false;
};

} // namespace physics_testing
