#include "platform/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::perspective(const Vec3& position, const Quat& rotation, float verticalFov, float aspect,
                             float nearClip, float farClip) {
    const Vec3 right = rotation * axes::right;
    const Vec3 up = rotation * axes::up;
    const Vec3 forward = rotation * axes::forward;
    const float tanV = std::tan(glm::radians(verticalFov) * 0.5f);
    const float tanH = tanV * aspect;
    // In camera space a point (x, y, z) is inside the sides when |x| <= z tanH and |y| <= z tanV.
    auto side = [&](float x, float y, float z) {
        const Vec3 normal = glm::normalize(right * x + up * y + forward * z);
        return Plane{normal, -glm::dot(normal, position)};
    };
    Frustum f;
    f.planes_[0] = {forward, -glm::dot(forward, position) - nearClip};
    f.planes_[1] = {-forward, glm::dot(forward, position) + farClip};
    f.planes_[2] = side(1.f, 0.f, tanH);  // left
    f.planes_[3] = side(-1.f, 0.f, tanH); // right
    f.planes_[4] = side(0.f, 1.f, tanV);  // bottom
    f.planes_[5] = side(0.f, -1.f, tanV); // top
    return f;
}

bool Frustum::contains(const Vec3& point) const {
    for (const Plane& p : planes_)
        if (glm::dot(p.normal, point) + p.distance < 0.f) return false;
    return true;
}

bool Frustum::intersects(const Bounds& box) const {
    for (const Plane& p : planes_) {
        // The box's corner furthest along the normal.
        const float reach = glm::dot(glm::abs(p.normal), box.extents);
        if (glm::dot(p.normal, box.centre) + p.distance + reach < 0.f) return false;
    }
    return true;
}

} // namespace engine
