/*
 * Punches the object's position for `speed` seconds with its Animator switched off, and switches
 * the Animator on again afterwards.
 */
#include "camera/Shake.h"

#include "platform/animation/Animator.h"
#include "platform/tween/Tween.h"

void Shake::CameraShake(float speed) {
    startRoutine(shake(speed), "shake");
}

engine::Routine Shake::shake(float speed) {
    const engine::Ref<engine::Animator> animator = getComponent<engine::Animator>();
    if (animator) animator->setEnabled(false);
    engine::Tween::punchPosition(gameObject(),
                                 {.amount = engine::Vec3(3.f, 3.f, 0.f), .time = speed, .islocal = true});
    // `speed` is a duration: the punch and this wait share it, so the Animator returns as the
    // punch ends.
    co_await engine::waitSeconds(speed);
    if (animator) animator->setEnabled(true);
}

void Shake::reflect(engine::ClassBuilder<Shake>& c) {
    c.method("CameraShake", &Shake::CameraShake);
    c.method("shake", &Shake::shake);
}

ENGINE_REGISTER(Shake)
