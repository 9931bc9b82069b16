#pragma once

#include "platform/core/Math.h"

namespace engine {

// An axis-aligned box: a centre and the half size along each axis.
struct Bounds {
    Vec3 centre{0.f};
    Vec3 extents{0.f};

    static Bounds fromMinMax(const Vec3& min, const Vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vec3 min() const { return centre - extents; }
    Vec3 max() const { return centre + extents; }
    Vec3 size() const { return extents * 2.f; }
    bool contains(const Vec3& point) const;
    bool intersects(const Bounds& other) const;
    // Grows the box to take in the point.
    void encapsulate(const Vec3& point);
    // The box around this one carried by an affine `matrix` (turned, scaled, sheared, moved).
    Bounds transformed(const glm::mat4& matrix) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

} // namespace engine
