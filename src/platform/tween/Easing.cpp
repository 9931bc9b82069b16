/*
 * Turns linear progress into shaped progress with one closed formula per curve and no stored
 * state; TweenSystem::advance passes it progress from 0 to 1.
 */
#include "platform/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace engine {

float applyEase(Ease ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::EaseInQuad:
        return t * t;
    case Ease::EaseOutQuad:
        return t * (2.f - t);
    case Ease::EaseInOutQuad:
        // The halves meet at t = 0.5: 2 * 0.25 = 0.5 and -1 + (4 - 1) * 0.5 = 0.5.
        return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    case Ease::EaseInSine:
        return 1.f - std::cos(t * pi / 2.f);
    case Ease::EaseOutSine:
        return std::sin(t * pi / 2.f);
    case Ease::EaseInOutSine:
        return -0.5f * (std::cos(pi * t) - 1.f);
    case Ease::EaseInExpo:
        // The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to exactly 0.
        return t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f));
    case Ease::EaseOutExpo:
        return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
    case Ease::EaseInOutExpo:
        if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
        return t < 0.5f ? 0.5f * std::pow(2.f, 20.f * t - 10.f)
                        : 1.f - 0.5f * std::pow(2.f, -20.f * t + 10.f);
    }
    return t;
}

} // namespace engine
