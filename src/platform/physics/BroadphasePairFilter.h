#pragma once

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace engine {

// Decides which pairs of Bullet objects get a narrow-phase test at all: the layer matrix, never a
// body against its own colliders, triggers only where a body or character is involved, and solid
// pairs only where something dynamic is.
class BroadphasePairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

} // namespace engine
