/*
 * Steps the registered animation players each frame and looks up the pose of an object. Players
 * are held by handle, so destroyed ones are noticed during the walk and swept out after it.
 */
#include "platform/animation/AnimationSystem.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/World.h"

namespace engine {
namespace {

// Walks by index and handle: an event may add players (new ones wait for the next frame) or
// destroy them.
template <class T> void advanceAll(std::vector<Ref<T>>& players, float deltaTime) {
    const size_t count = players.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, not referenced: an add during advance may reallocate the vector.
        const Ref<T> handle = players[i];
        T* player = handle.get();
        if (!player || !player->isActiveAndEnabled()) continue;
        World::guard(*player, "advance", [&] { player->advance(deltaTime); });
    }
    // Erased after the loop, so indices stay valid while it runs.
    std::erase_if(players, [](const Ref<T>& p) { return p.isNone(); });
}

} // namespace

void AnimationSystem::add(Animator& animator) {
    animators_.emplace_back(animator);
}

void AnimationSystem::add(ClipAnimation& clips) {
    clips_.emplace_back(clips);
}

void AnimationSystem::advance(float deltaTime) {
    advanceAll(animators_, deltaTime);
    advanceAll(clips_, deltaTime);
}

PoseSample AnimationSystem::poseOf(GameObject& object) {
    // The Animator wins when an object has both components.
    if (auto* animator = object.getComponent<Animator>()) return animator->pose();
    if (auto* clips = object.getComponent<ClipAnimation>()) return clips->pose();
    return {};
}

} // namespace engine
