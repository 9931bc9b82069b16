#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class GameObject;

// The ray of a shot: the first solid collider along it that is not part of the shooter. Shots fly
// through trigger volumes (sky switches, checkpoints) and out of their shooter's own colliders.
class ShotRay {
public:
    // `shot` (a projectile's own object) is passed through as well.
    static bool cast(const Vec3& origin, const Vec3& direction, float range, LayerMask mask,
                     const GameObject* shooter, RaycastHit& hit, const GameObject* shot = nullptr);
    // Whether `object` is `shooter` or lies under it.
    static bool isPartOf(const GameObject& object, const GameObject* shooter);
};

} // namespace engine
