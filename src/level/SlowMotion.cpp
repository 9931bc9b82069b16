#include "level/SlowMotion.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace {
constexpr float slowScale = 0.25f;
constexpr float normalPhysicsStep = 0.02f;
} // namespace

void SlowMotion::onUpdate() {
    if (!enableSloMo) return;
    const float scale = engine::Input::getKey(engine::Key::Q) ? slowScale : 1.f;
    engine::Time::setTimeScale(scale);
    engine::Time::setFixedDeltaTime(normalPhysicsStep * scale);
}

void SlowMotion::reflect(engine::ClassBuilder<SlowMotion>& c) { c.field("enableSloMo", &SlowMotion::enableSloMo); }

ENGINE_REGISTER(SlowMotion)
