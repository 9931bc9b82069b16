/*
 * Eases, wraps and steps numbers, angles and vectors from frame to frame. No state is kept between
 * calls; the smoothing functions carry theirs in the caller's velocity. Both smoothDampAngle() and
 * lerpAngle() rest on deltaAngle(), which in turn wraps the difference with repeat().
 */
#include "platform/core/MathBlocks.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The spring's decay over one step: a cheap, accurate stand-in for exp(-x).
float decay(float x) {
    return 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
}

} // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // The lower bound keeps the division below finite for a zero or negative time.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float e = decay(omega * deltaTime);
    const float goal = target;
    // Speed is limited by shortening the gap: with maxSpeed 10 and smoothTime 0.5, going from 0 to
    // 20 eases towards 5 in this step, while goal keeps the real 20 for the check at the end.
    const float maxChange = std::max(0.f, maxSpeed) * smoothTime;
    const float change = std::min(std::max(current - target, -maxChange), maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    // temp must be computed first, as it needs the velocity from before this step.
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Never beyond the goal as seen from where we started.
    if ((goal - current > 0.f) == (result > goal)) {
        result = goal;
        velocity = 0.f;
    }
    return result;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float e = decay(omega * deltaTime);
    Vec3 change = current - target;
    const float maxChange = std::max(0.f, maxSpeed) * smoothTime;
    const float length = glm::length(change);
    // The whole vector is scaled, so the limit shortens the gap without turning it. With unlimited
    // speed maxChange is infinite and the gap stays as it is.
    if (length > maxChange && length > 0.f) change *= maxChange / length;
    const Vec3 clampedTarget = current - change;
    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec3 result = clampedTarget + (change + temp) * e;
    // A positive dot product means the result lies past the target in the direction of travel.
    // Clearing the velocity keeps the next step from carrying the overshoot on.
    if (glm::dot(target - current, result - target) > 0.f) {
        result = target;
        velocity = Vec3(0.f);
    }
    return result;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // The target is restated relative to current: from 350 to 10 it becomes 370, so the value
    // passes through 360 and does not swing back.
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

float repeat(float t, float length) {
    if (length <= 0.f) return 0.f;
    // Floor also wraps negative values upwards: -30 with length 360 gives 330. The clamp catches
    // results that rounding pushes just outside the range.
    return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

float pingPong(float t, float length) {
    if (length <= 0.f) return 0.f;
    // For t = 3 and length 2, repeat() gives 3 within a period of 4, and 2 - |3 - 2| is 1, on the
    // way back down.
    return length - std::abs(repeat(t, length * 2.f) - length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. A half turn stays +180.
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float clampAngle(float angle, float min, float max) {
    // With limits -45 and 45, 370 becomes 10, but 800 becomes only 440 and ends at 45.
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return std::min(std::max(angle, min), max);
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * std::clamp(t, 0.f, 1.f);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 offset = target - current;
    const float distance = glm::length(offset);
    if (distance <= maxDelta || distance == 0.f) return target;
    return current + offset / distance * maxDelta;
}

} // namespace engine
