#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"

namespace engine {

// Hears every query asked of Physics as it is asked, before it is answered: a benchmark records
// the queries a frame makes to ask the same of a world where nothing else runs.
class PhysicsQueryListener {
public:
    virtual ~PhysicsQueryListener() = default;
    virtual void raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask) = 0;
    virtual void sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                            LayerMask mask) = 0;
    virtual void overlapSphere(const Vec3& center, float radius, LayerMask mask) = 0;
    virtual void checkSphere(const Vec3& center, float radius, LayerMask mask) = 0;
};

} // namespace engine
