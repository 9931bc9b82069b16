#pragma once

#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/physics/LayerMask.h"

#include <string>

namespace engine {

// A blast: every object with a collider within `radius` of the centre gets ChangeHealth with the
// negated damage (once per object, sent up through its parents), and the effect template, if any,
// is copied at the centre. It is heard: `sound` plays there.
class Explosion {
public:
    static void detonate(const Vec3& center, float radius, float damage, LayerMask mask, const Prefab& effect,
                         const std::string& sound);
};

} // namespace engine
