#pragma once

#include "platform/core/Math.h"
#include "platform/core/Time.h"

#include <limits>

namespace engine {

inline constexpr float unlimitedSpeed = std::numeric_limits<float>::infinity();

// Critically damped approach of `current` to `target` over about `smoothTime` seconds. `velocity`
// is kept by the caller between frames; the step never passes the target and never moves faster
// than `maxSpeed`. The frame time defaults to the current world's.
float smoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed = unlimitedSpeed, float deltaTime = Time::deltaTime());
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed = unlimitedSpeed, float deltaTime = Time::deltaTime());
// The same for an angle in degrees, going the shorter way round; the result is not wrapped.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed = unlimitedSpeed, float deltaTime = Time::deltaTime());

// The shortest signed turn from `current` to `target` in degrees, in (-180, 180].
float deltaAngle(float current, float target);
// Adds or subtracts 360 once when the angle lies beyond ±360, then clamps it into [min, max].
float clampAngle(float angle, float min, float max);
// `t` wrapped into [0, length).
float repeat(float t, float length);
// `t` bounced between 0 and `length` with slope 1.
float pingPong(float t, float length);
// Interpolates angles in degrees the shorter way round; `t` is clamped to 0..1.
float lerpAngle(float a, float b, float t);
// Steps from `current` towards `target` by at most `maxDelta`, without passing it.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// The rotation for Euler angles in degrees (pitch x, yaw y, roll z), applied z, then x, then y.
inline Quat rotationFromAngles(const Vec3& degrees) {
    return quatFromEuler(degrees);
}
inline Quat rotationFromAngles(float pitch, float yaw, float roll) {
    return quatFromEuler({pitch, yaw, roll});
}

} // namespace engine
