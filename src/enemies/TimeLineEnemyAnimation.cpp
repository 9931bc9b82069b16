/*
 * Answers two signals: fireAnim plays a clip, and shoot holds the trigger and leaves the release
 * to DontFire, called later by name.
 */
#include "enemies/TimeLineEnemyAnimation.h"

#include "platform/animation/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {
constexpr float burstSeconds = 1.f;
}

void TimeLineEnemyAnimation::fireAnim() {
    auto* clips = getComponent<engine::ClipAnimation>();
    if (!clips) {
        engine::Log::warning("TimeLineEnemyAnimation on \"" + gameObject().path() +
                             "\": no ClipAnimation on its object to play \"TimelineEnemy1\"");
        return;
    }
    clips->play("TimelineEnemy1");
}

void TimeLineEnemyAnimation::shoot() {
    weapon->fireRequest = true;
    // The string must match the name registered in reflect, which is how the private DontFire is
    // found; renaming one without the other would leave the trigger held.
    invoke("DontFire", burstSeconds);
}

void TimeLineEnemyAnimation::DontFire() {
    weapon->fireRequest = false;
}

void TimeLineEnemyAnimation::reflect(engine::ClassBuilder<TimeLineEnemyAnimation>& c) {
    c.field("weapon", &TimeLineEnemyAnimation::weapon);
    c.method("fireAnim", &TimeLineEnemyAnimation::fireAnim);
    c.method("shoot", &TimeLineEnemyAnimation::shoot);
    c.method("DontFire", &TimeLineEnemyAnimation::DontFire);
}

ENGINE_REGISTER(TimeLineEnemyAnimation)
