#pragma once

#include "platform/animation/AnimationPose.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <vector>

namespace engine {

class Animator;
class ClipAnimation;
class GameObject;
class World;

// Advances the world's animators and clip players once a frame on scaled time, after the routines
// and before the late updates (the systems' advance step). Components join at their onCreate and
// leave when destroyed; only those enabled on active objects move.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(World&) {}

    void add(Animator& animator);
    void add(ClipAnimation& clips);
    size_t size() const { return animators_.size() + clips_.size(); }

    void advance(float deltaTime) override;

    // The pose the renderer gives the object's model: its Animator's, else its ClipAnimation's,
    // else the neutral pose. A switched-off player keeps showing the pose it stopped in.
    static PoseSample poseOf(GameObject& object);

private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<ClipAnimation>> clips_;
};

} // namespace engine
