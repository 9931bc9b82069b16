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

Bounds Bounds::transformed(const glm::mat4& matrix) const {
    // Each world axis gets the box's reach along it: the absolute linear part applied to the extents.
    glm::mat3 reach;
    for (int column = 0; column < 3; ++column)
        reach[column] = glm::abs(Vec3(matrix[column]));
    return {Vec3(matrix * glm::vec4(centre, 1.f)), reach * extents};
}

} // namespace engine
