/*
 * Runs timed changes of position and rotation on game objects. The static Tween functions fetch
 * the world's TweenSystem and queue or flag entries in its list, except rotateUpdate, which writes
 * the transform at once and keeps no state. Each advance() waits out an entry's delay, lets
 * begin() capture the starting pose once, then has apply() write the pose for the current
 * progress. Ending a tween only sets its flag; entries are erased after the pass or when a scene
 * unloads.
 */
#include "platform/tween/TweenSystem.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {
const char* kindName(TweenSystem::Kind kind) {
    switch (kind) {
    case TweenSystem::Kind::Move:
        return "move";
    case TweenSystem::Kind::Rotate:
        return "rotate";
    case TweenSystem::Kind::Look:
        return "look";
    case TweenSystem::Kind::Punch:
        return "punch";
    }
    return "?";
}
} // namespace

void Tween::moveTo(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Move, options);
}

void Tween::rotateTo(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Rotate, options);
}

void Tween::lookTo(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Look, options);
}

void Tween::punchPosition(GameObject& object, const TweenOptions& options) {
    object.world().system<TweenSystem>().start(object, TweenSystem::Kind::Punch, options);
}

void Tween::rotateUpdate(GameObject& object, const TweenOptions& options) {
    if (!options.rotation) return;
    Transform& t = object.transform();
    // What remains of the turn shrinks by a factor per call, and these factors multiply, so the
    // result depends on the time passed and not on the frame rate. With time 1 and dt 0.1 a call
    // covers 1 - exp(-0.46), about 37 % of what is left.
    const float dt = object.world().clock().deltaTime();
    // An exponential approach: about 99 % of the way after `time` seconds.
    const float fraction = options.time <= 0.f ? 1.f : 1.f - std::exp(-4.6f * dt / options.time);
    const Quat target = quatFromEuler(*options.rotation);
    if (options.islocal)
        t.setLocalRotation(glm::slerp(t.localRotation(), target, fraction));
    else
        t.setRotation(glm::slerp(t.rotation(), target, fraction));
}

void Tween::stop(GameObject& object) {
    object.world().system<TweenSystem>().stop(object);
}

// Only moves count, not punches or turns. A move still waiting out its delay counts already.
bool Tween::isMoving(const GameObject& object) {
    return object.world().system<TweenSystem>().isRunning(object, TweenSystem::Kind::Move);
}

void TweenSystem::start(GameObject& object, Kind kind, const TweenOptions& options) {
    // The replaced tween is flagged, not erased, and the object stays where it left it. Other
    // kinds on the same object keep running.
    for (Running& tween : tweens_)
        if (tween.kind == kind && tween.object.get() == &object) tween.ended = true;
    // Options without the target their kind needs are accepted too: such a tween runs its full
    // time but apply() writes nothing for it.
    tweens_.push_back(Running{Ref<GameObject>(object), kind, options});
    if (Trace::on()) Trace::record("tweenStart", &object, kindName(kind));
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

// Called once the delay is over, so the start is the pose the object has then and not the one it
// had when the tween was requested.
void TweenSystem::begin(Running& tween, GameObject& object) {
    const Transform& t = object.transform();
    tween.fromPosition = tween.options.islocal ? t.localPosition() : t.position();
    tween.fromRotation = tween.options.islocal ? t.localRotation() : t.rotation();
    if (tween.kind == Kind::Look && tween.options.looktarget) {
        // The direction is fixed here, from the object's position at this moment; later movement
        // of the object does not change the rotation it turns to.
        const Quat world = lookRotation(*tween.options.looktarget - t.position());
        const Transform* parent = t.parent();
        // Takes the parent's turn out of the world rotation: if both are 90 degrees about the same
        // axis, the local target is the identity. The start was read in the same space, so the
        // slerp stays consistent.
        tween.lookRotation =
            tween.options.islocal && parent ? glm::inverse(parent->rotation()) * world : world;
    }
    tween.begun = true;
}

namespace {
// A decaying swing for punches: 0 at both ends, largest early on.
float punch(float t) {
    // At t = 0.075 the sine is 1 and the decay 2^-0.75, about 0.59; at 0.225 the sine is -1 and
    // the decay about 0.21, a smaller swing to the other side. At t = 1 the formula would leave a
    // small remainder, so the cut-off is what returns the object exactly to its start.
    if (t <= 0.f || t >= 1.f) return 0.f;
    constexpr float period = 0.3f;
    return std::pow(2.f, -10.f * t) * std::sin(t * 2.f * glm::pi<float>() / period);
}
} // namespace

// Poses are computed from the captured start and not from the current pose, so rounding does not
// build up over frames, and whatever else moved the object in the meantime is overwritten.
void TweenSystem::apply(Running& tween, GameObject& object, float eased) {
    Transform& t = object.transform();
    const TweenOptions& o = tween.options;
    if (tween.kind == Kind::Move && o.position) {
        const Vec3 p = glm::mix(tween.fromPosition, *o.position, eased);
        o.islocal ? t.setLocalPosition(p) : t.setPosition(p);
    } else if (tween.kind == Kind::Rotate && o.rotation) {
        const Quat r = glm::slerp(tween.fromRotation, quatFromEuler(*o.rotation), eased);
        o.islocal ? t.setLocalRotation(r) : t.setRotation(r);
    } else if (tween.kind == Kind::Look && o.looktarget) {
        const Quat r = glm::slerp(tween.fromRotation, tween.lookRotation, eased);
        o.islocal ? t.setLocalRotation(r) : t.setRotation(r);
    } else if (tween.kind == Kind::Punch && o.amount) {
        const Vec3 p = tween.fromPosition + *o.amount * punch(eased);
        o.islocal ? t.setLocalPosition(p) : t.setPosition(p);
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
        // The elapsed time includes the delay. With delay 0.5 and time 2, an elapsed 1.5 gives
        // progress (1.5 - 0.5) / 2 = 0.5.
        tween.elapsed += deltaTime;
        if (tween.elapsed < tween.options.delay) continue;
        if (!tween.begun) begin(tween, *object);
        // A zero or negative time finishes in the first step after the delay, without a division
        // by zero.
        const float duration = std::max(tween.options.time, 0.f);
        const float progress =
            duration <= 0.f ? 1.f : std::min((tween.elapsed - tween.options.delay) / duration, 1.f);
        // A punch swings on linear time; the others ease.
        const float shaped = tween.kind == Kind::Punch ? progress : applyEase(tween.options.easing, progress);
        // The last step passes exactly 1 whatever the curve, so the object lands on its target;
        // for a punch, 1 means no offset.
        apply(tween, *object, progress >= 1.f ? 1.f : shaped);
        if (progress >= 1.f) tween.ended = true;
        if (progress >= 1.f && Trace::on()) Trace::record("tweenFinish", object, kindName(tween.kind));
    }
    std::erase_if(tweens_, [](const Running& t) { return t.ended; });
}

// Tweens on objects that survive the load carry on with their elapsed time; the rest are dropped
// before their objects go.
void TweenSystem::sceneUnloading() {
    std::erase_if(tweens_, [](const Running& t) { return !t.object || !t.object->survivesLoads(); });
}

} // namespace engine
