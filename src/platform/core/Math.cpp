#include "platform/core/Math.h"

#include <cmath>

namespace engine {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, axes::right);
    const Quat qy = glm::angleAxis(r.y, axes::up);
    const Quat qz = glm::angleAxis(r.z, axes::forward);
    return qy * qx * qz;
}

float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.f);
    if (wrapped < 0.f) wrapped += 360.f;
    if (wrapped >= 360.f || wrapped == 0.f) wrapped = 0.f; // also turns -0 into 0
    return wrapped;
}

Vec3 eulerFromQuat(const Quat& rotation) {
    // With R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
    // R[1][0] = cos x sin z, R[1][1] = cos x cos z (R[row][col]; glm stores m[col][row]).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sinX = glm::clamp(-at(1, 2), -1.f, 1.f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat lookRotation(const Vec3& direction, const Vec3& up) {
    if (glm::dot(direction, direction) < 1e-12f) return identityRotation;
    const Vec3 forward = glm::normalize(direction);
    Vec3 upHint = up;
    if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f) upHint = axes::forward; // straight up or down
    return glm::quatLookAtLH(forward, upHint);
}

} // namespace engine
