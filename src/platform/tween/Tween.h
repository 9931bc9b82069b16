#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

#include <optional>

namespace engine {

class GameObject;

// Named options of a tween, meant for designated initialisers:
// Tween::moveTo(panel, {.position = ref.position(), .time = 2.f}).
struct TweenOptions {
    std::optional<Vec3> position;   // moveTo: the point to reach
    std::optional<Vec3> rotation;   // rotateTo, rotateUpdate: Euler angles in degrees to reach
    std::optional<Vec3> looktarget; // lookTo: the world point the forward axis turns to
    std::optional<Vec3> amount;     // punchPosition: the largest offset of the shake
    float time = 1.f;               // seconds of scaled time
    float delay = 0.f;
    bool islocal = false; // targets in the parent's space rather than the world's
    Ease easing = Ease::EaseOutExpo;
};

// Tweens of the current world. A new tween of the same kind on an object replaces the old one;
// tweens end with their object and stand still while the time scale is 0.
class Tween {
public:
    static void moveTo(GameObject& object, const TweenOptions& options);
    static void rotateTo(GameObject& object, const TweenOptions& options);
    static void lookTo(GameObject& object, const TweenOptions& options);
    // Knocks the object by `amount` and lets it swing back to where it was over `time`.
    static void punchPosition(GameObject& object, const TweenOptions& options);
    // Called every frame: turns the object part of the way towards `rotation`, so that it gets
    // (nearly) there in about `time` seconds if the target holds still.
    static void rotateUpdate(GameObject& object, const TweenOptions& options);
    static void stop(GameObject& object);
    static bool isMoving(const GameObject& object);
};

} // namespace engine
