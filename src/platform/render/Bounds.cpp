/*
 * Compares centre distances with half sizes, so a point on a face and boxes that merely touch both
 * count as hits.
 */
#include "platform/render/Bounds.h"

#include <cmath>

namespace engine {

bool Bounds::contains(const Vec3& point) const {
    const Vec3 d = glm::abs(point - centre);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::intersects(const Bounds& other) const {
    const Vec3 d = glm::abs(other.centre - centre);
    const Vec3 reach = extents + other.extents;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

// Works through the corners since both centre and half size change: 0 to 2 taking in 4 becomes
// centre 2, half size 2.
void Bounds::encapsulate(const Vec3& point) {
    *this = fromMinMax(glm::min(min(), point), glm::max(max(), point));
}

} // namespace engine
