#pragma once

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

#include <array>

namespace engine {

// The volume a perspective camera sees, as six planes whose normals point inwards.
class Frustum {
public:
    struct Plane {
        Vec3 normal{0.f};
        float distance = 0.f; // inside where dot(normal, p) + distance >= 0
    };

    // A camera at `position` looking along `rotation`'s forward axis; `verticalFov` in degrees,
    // `aspect` = width / height.
    static Frustum perspective(const Vec3& position, const Quat& rotation, float verticalFov, float aspect,
                               float nearClip, float farClip);

    bool contains(const Vec3& point) const;
    // False only when the box lies wholly outside one of the planes; a box just off a corner may
    // still count as inside, as is usual for culling.
    bool intersects(const Bounds& box) const;
    const std::array<Plane, 6>& planes() const { return planes_; }

private:
    std::array<Plane, 6> planes_{};
};

} // namespace engine
