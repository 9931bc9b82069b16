/*
 * Follows a ray through colliders that do not stop a shot, restarting just past each one until it
 * meets a solid collider or runs out of range. Projectiles use it for their sweep, weapons for
 * rays and beams.
 */
#include "platform/weapon/ShotRay.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace engine {
namespace {
constexpr int maxPassThroughs = 8;
constexpr float stepPast = 0.02f;
} // namespace

bool ShotRay::isPartOf(const GameObject& object, const GameObject* shooter) {
    if (!shooter) return false;
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == shooter) return true;
    return false;
}

bool ShotRay::cast(const Vec3& origin, const Vec3& direction, float range, LayerMask mask,
                   const GameObject* shooter, RaycastHit& hit, const GameObject* shot) {
    const float length = glm::length(direction);
    if (length < 1e-6f || !(range > 0.f)) return false;
    const Vec3 along = direction / length;
    Vec3 from = origin;
    float travelled = 0.f;
    // At most nine rays: the first, and one after each of eight pass-throughs.
    for (int i = 0; i <= maxPassThroughs; ++i) {
        if (!Physics::raycast(from, along, hit, range - travelled, mask)) return false;
        const bool passThrough = (hit.collider && hit.collider->isTrigger) ||
                                 isPartOf(*hit.gameObject, shooter) || isPartOf(*hit.gameObject, shot);
        if (!passThrough) {
            hit.distance += travelled;
            return true;
        }
        // With range 100 and a trigger met at 10, travelled becomes 10.02 and 89.98 remain; a
        // solid collider 5 further on is then reported at 15.02.
        travelled += hit.distance + stepPast;
        if (travelled >= range) return false;
        from = hit.point + along * stepPast;
    }
    return false;
}

} // namespace engine
