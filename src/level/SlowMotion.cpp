#include "level/SlowMotion.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {
constexpr float slowScale = 0.25f;
constexpr float normalPhysicsStep = 0.02f;
} // namespace

void SlowMotion::onUpdate() {
    if (!enableSloMo) return;
    if (engine::Input::getKeyDown(engine::Key::Q)) slowDown();
    if (engine::Input::getKeyUp(engine::Key::Q)) speedUp();
}

void SlowMotion::slowDown() {
    // A stopped world (paused, or frozen after a win) stays stopped.
    if (engine::Time::timeScale() == 0.f) return;
    engine::Time::setTimeScale(slowScale);
    engine::Time::setFixedDeltaTime(normalPhysicsStep * slowScale);
}

void SlowMotion::speedUp() {
    engine::Time::setFixedDeltaTime(normalPhysicsStep);
    // Only the slow motion's own scale is undone: a pause made while Q was held still holds.
    if (engine::Time::timeScale() == slowScale) engine::Time::setTimeScale(1.f);
}

void SlowMotion::reflect(engine::ClassBuilder<SlowMotion>& c) {
    c.field("enableSloMo", &SlowMotion::enableSloMo);
}

ENGINE_REGISTER(SlowMotion)
