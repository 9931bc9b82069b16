#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec3 = glm::vec3;
using Quat = glm::quat;
using Vec2 = glm::vec2;

// Left-handed, y up, z forward, x right. Euler angles are degrees applied z, then x, then y.
namespace axes {
inline constexpr Vec3 right{1.f, 0.f, 0.f};
inline constexpr Vec3 up{0.f, 1.f, 0.f};
inline constexpr Vec3 forward{0.f, 0.f, 1.f};
} // namespace axes

inline const Quat identityRotation{1.f, 0.f, 0.f, 0.f};

Quat quatFromEuler(const Vec3& degrees);
// Angles in [0, 360), as the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& rotation);
// The rotation whose forward axis points along `direction` with its up axis towards `up`.
Quat lookRotation(const Vec3& direction, const Vec3& up = axes::up);
// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);

} // namespace engine
