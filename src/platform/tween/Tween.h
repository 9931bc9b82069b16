#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace engine {

class GameObject;

// Named options of a tween, meant for designated initialisers:
// Tween::moveTo(panel, {.position = ref.position(), .time = 2.f}).
struct TweenOptions {
    std::optional<Vec3> position; // moveTo: the point to reach
    std::optional<Vec3> rotation; // rotateTo: Euler angles in degrees to reach
    float time = 1.f;             // seconds of scaled time
    float delay = 0.f;
    bool islocal = false;         // targets in the parent's space rather than the world's
    Ease easing = Ease::EaseOutExpo;
};

// Tweens of the current world. A new tween of the same kind on an object replaces the old one;
// tweens end with their object and stand still while the time scale is 0.
class Tween {
public:
    static void moveTo(GameObject& object, const TweenOptions& options);
    static void rotateTo(GameObject& object, const TweenOptions& options);
    static void stop(GameObject& object);
    static bool isMoving(const GameObject& object);
};

} // namespace engine
