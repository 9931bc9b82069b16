#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "platform/core/World.h"

namespace engine {

void Tween::moveTo(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Move, options);
}

void Tween::rotateTo(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Rotate, options);
}

void Tween::stop(GameObject& object) { object.world().system<TweenSystem>().stop(object); }

bool Tween::isMoving(const GameObject& object) {
    return object.world().system<TweenSystem>().isRunning(object, TweenSystem::Kind::Move);
}

void TweenSystem::start(GameObject& object, Kind kind, const TweenOptions& options) {
    for (Running& tween : tweens_)
        if (tween.kind == kind && tween.object.get() == &object) tween.ended = true;
    tweens_.push_back(Running{Ref<GameObject>(object), kind, options});
}

void TweenSystem::stop(const GameObject& object) {
    for (Running& tween : tweens_)
        if (tween.object.get() == &object) tween.ended = true;
}

bool TweenSystem::isRunning(const GameObject& object, Kind kind) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Running& t) {
        return !t.ended && t.kind == kind && t.object.get() == &object;
    });
}

void TweenSystem::begin(Running& tween, GameObject& object) {
    const Transform& t = object.transform();
    tween.fromPosition = tween.options.islocal ? t.localPosition() : t.position();
    tween.fromRotation = tween.options.islocal ? t.localRotation() : t.rotation();
    tween.begun = true;
}

void TweenSystem::apply(Running& tween, GameObject& object, float eased) {
    Transform& t = object.transform();
    const TweenOptions& o = tween.options;
    if (tween.kind == Kind::Move && o.position) {
        const Vec3 p = glm::mix(tween.fromPosition, *o.position, eased);
        o.islocal ? t.setLocalPosition(p) : t.setPosition(p);
    } else if (tween.kind == Kind::Rotate && o.rotation) {
        const Quat r = glm::slerp(tween.fromRotation, quatFromEuler(*o.rotation), eased);
        o.islocal ? t.setLocalRotation(r) : t.setRotation(r);
    }
}

void TweenSystem::advance(float deltaTime) {
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Running& tween = tweens_[i];
        GameObject* object = tween.object.get();
        if (tween.ended || !object) {
            tween.ended = true;
            continue;
        }
        tween.elapsed += deltaTime;
        if (tween.elapsed < tween.options.delay) continue;
        if (!tween.begun) begin(tween, *object);
        const float duration = std::max(tween.options.time, 0.f);
        const float progress = duration <= 0.f ? 1.f : std::min((tween.elapsed - tween.options.delay) / duration, 1.f);
        apply(tween, *object, progress >= 1.f ? 1.f : applyEase(tween.options.easing, progress));
        if (progress >= 1.f) tween.ended = true;
    }
    std::erase_if(tweens_, [](const Running& t) { return t.ended; });
}

void TweenSystem::sceneUnloading() {
    std::erase_if(tweens_, [](const Running& t) { return !t.object || !t.object->survivesLoads(); });
}

} // namespace engine
