/*
 * Declares the per-world list of tweens: start() appends an entry, stop() flags entries, and
 * advance() moves the objects and drops what has ended.
 */
#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <vector>

namespace engine {

class World;

// Moves the running tweens once a frame, after the routines and before the late updates.
class TweenSystem : public EngineSystem {
public:
    enum class Kind { Move, Rotate, Look, Punch };

    explicit TweenSystem(World&) {}
    void start(GameObject& object, Kind kind, const TweenOptions& options);
    void stop(const GameObject& object);
    bool isRunning(const GameObject& object, Kind kind) const;
    // Includes tweens already ended but not yet erased by advance().
    size_t size() const { return tweens_.size(); }

    void advance(float deltaTime) override;
    void sceneUnloading() override;

private:
    struct Running {
        Ref<GameObject> object;
        Kind kind;
        TweenOptions options;
        // Seconds since start(), delay included.
        float elapsed = 0.f;
        bool begun = false;
        // The start pose and lookRotation hold real values only once `begun` is set, in the
        // parent's space when options.islocal is set.
        Vec3 fromPosition{0.f};
        Quat fromRotation{identityRotation};
        Quat lookRotation{identityRotation};
        bool ended = false;
    };
    static void begin(Running& tween, GameObject& object);
    static void apply(Running& tween, GameObject& object, float eased);

    std::vector<Running> tweens_;
};

} // namespace engine
