/*
 * Moves a camera behind its target in a fixed order: find the ideal point, pull it in front of any
 * obstacle, ease towards it, and test the eased position again. Turning to the look point comes
 * last because it depends on where the camera ended up. The queries read `target` without checking
 * it, so it must be set before they are called; onLateUpdate does nothing without one.
 */
#include "platform/character/VehicleFollowCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float obstacleClearance = 0.2f;
// Hits on the target itself and on trigger volumes are stepped over, a few times at most.
constexpr int maxSkippedHits = 8;
// The next ray starts this far beyond a skipped hit, so that it does not meet the same surface
// again.
constexpr float skipStep = 0.01f;

bool isPartOf(const GameObject* object, const GameObject& root) {
    // Climbs from the object to its ancestors, so the root itself and everything below it count; a
    // null object does not.
    for (; object; object = object->parent())
        if (object == &root) return true;
    return false;
}

} // namespace

Vec3 VehicleFollowCamera::lookPoint() const {
    return target->transform().position() + Vec3(0.f, lookAtHeight, 0.f);
}

Vec3 VehicleFollowCamera::wantedPosition() const {
    const Transform& t = target->transform();
    Vec3 heading = t.forward();
    heading.y = 0.f;
    // A target pointing straight up or down has no heading of its own: keep the camera's.
    if (glm::dot(heading, heading) < 1e-8f) {
        heading = t.position() - transform().position();
        heading.y = 0.f;
    }
    // If the camera is also straight above or below the target, no horizontal direction is left,
    // and normalizing a zero vector would yield NaN; the world's forward stands in.
    heading = glm::dot(heading, heading) < 1e-8f ? axes::forward : glm::normalize(heading);
    return t.position() - heading * distance + Vec3(0.f, height, 0.f);
}

Vec3 VehicleFollowCamera::pulledIn(const Vec3& point) const {
    const Vec3 from = lookPoint();
    const Vec3 offset = point - from;
    const float length = glm::length(offset);
    const LayerMask mask(static_cast<uint32_t>(obstacleMask));
    // A point on top of the look point gives no ray direction, and an empty mask has nothing to
    // hit.
    if (length < 1e-6f || mask.bits == 0) return point;
    const Vec3 direction = offset / length;

    const GameObject& self = *target;
    // Searched through the parents because the target may be a child of the vehicle. Colliders
    // elsewhere on the same body are then skipped as well, even when they are not below the
    // target.
    const RigidBody* ownBody = self.getComponentInParent<RigidBody>();
    float travelled = 0.f;
    for (int attempt = 0; attempt <= maxSkippedHits; ++attempt) {
        RaycastHit hit;
        const Vec3 origin = from + direction * travelled;
        if (!Physics::raycast(origin, direction, hit, length - travelled, mask)) return point;
        // The hit distance is measured from the moved origin; adding `travelled` makes it a
        // distance from the look point again.
        const float at = travelled + hit.distance;
        // The vehicle's own colliders do not hide it, and trigger volumes hide nothing.
        const bool trigger = hit.collider && hit.collider->isTrigger;
        if (trigger || isPartOf(hit.gameObject, self) || (ownBody && hit.rigidBody == ownBody)) {
            travelled = at + skipStep;
            if (travelled >= length) return point;
            continue;
        }
        // With length 7, a hit at 4 gives 3.8, while a hit at 0.9 gives 0.7 and is raised to a
        // minDistance of 1. If the point is itself nearer than minDistance, the lower bound drops
        // to `length`, which keeps the clamp's bounds in order and the camera from going past the
        // point.
        const float reach = std::clamp(at - obstacleClearance, std::min(minDistance, length), length);
        return from + direction * reach;
    }
    // Reached when the first ray and all the retries met only skippable hits; the view then counts
    // as clear.
    return point;
}

void VehicleFollowCamera::onLateUpdate() {
    if (!target) return;
    Transform& self = transform();
    const Vec3 goal = pulledIn(wantedPosition());
    // The exponential makes the easing towards a still goal independent of frame rate: two half
    // frames cover as much as one whole. Damping 4 over 0.1 s covers about 33% of the way, and a
    // negative damping counts as 0, which leaves the camera where it is.
    const float follow = 1.f - std::exp(-std::max(damping, 0.f) * Time::deltaTime());
    // The second test keeps the view clear while the camera is still on its way.
    self.setPosition(pulledIn(glm::mix(self.position(), goal, follow)));
    self.lookAt(lookPoint());
}

void VehicleFollowCamera::reflect(ClassBuilder<VehicleFollowCamera>& c) {
    c.field("target", &VehicleFollowCamera::target);
    c.field("distance", &VehicleFollowCamera::distance);
    c.field("height", &VehicleFollowCamera::height);
    c.field("damping", &VehicleFollowCamera::damping);
    c.field("lookAtHeight", &VehicleFollowCamera::lookAtHeight);
    c.field("obstacleMask", &VehicleFollowCamera::obstacleMask);
    c.field("minDistance", &VehicleFollowCamera::minDistance);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::VehicleFollowCamera, "VehicleFollowCamera")
