#pragma once

namespace engine {

enum class Ease {
    Linear,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo
};

// The eased value of t in 0..1.
float applyEase(Ease ease, float t);

} // namespace engine
