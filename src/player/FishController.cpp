/*
 * Turns held-button flags into vertical speed on each physics step, while the frame update
 * compares the form's height with the water line and decides whether a climb may go on. The two
 * share speedUp and UpForce: above the line the update clears both, so later steps find no climb
 * to apply. The same height test switches PlayerChecker, whose instance has to exist by the first
 * update. Separately, touching a building starts the hero's warning, and a second helicopter
 * request loses the level.
 */
#include "player/FishController.h"

#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/tween/Tween.h"
#include "player/CameraSteering.h"
#include "player/PlayerChecker.h"
#include "player/PlayerController.h"

#include <algorithm>

engine::Ref<FishController> FishController::instance;

namespace {
constexpr float waterLine = 60.f;
constexpr float climbSpeedUnderWater = 5.f;
// Where a climb by the up button that broke the surface is put back: just below the line, so the form
// stays a swimmer (and choosing the person there warns) instead of hovering in the air.
constexpr float surfaceDepth = 0.1f;
constexpr float explosionGap = 1.f;
} // namespace

void FishController::onStart() {
    instance = this;
    body = getComponent<engine::RigidBody>();
}

void FishController::onPhysicsStep() {
    engine::RigidBody& rigidBody = *body;
    // Steering goes first, so a held button has the last word on local axis 1.
    CameraSteering::steer(gameObject(), *camera, rigidBody, ForwardForce);
    if (speedUp) CameraSteering::setLocalVelocity(gameObject(), rigidBody, 1, UpForce);
    // Written last, so holding both buttons goes down.
    if (speedDown) CameraSteering::setLocalVelocity(gameObject(), rigidBody, 1, -DownForce);
}

void FishController::onUpdate() {
    // Example: at 60.3 with the up button held, the form is put back to 59.9 and the next update
    // finds it under water; at 60.3 without the button it keeps its height and loses only its
    // upward speed. Exactly 60 counts as under water.
    if (transform().position().y > waterLine) {
        if (speedUp)
            stopClimbAtTheSurface();
        else
            stopRising();
        // The flag goes as well as the speed: with speedUp still on, each physics step would write
        // 0 to the vertical axis and hold the form up.
        speedUp = false;
        UpButton->setActive(false);
        for (const auto& bubble : bubbles)
            bubble->setActive(false);
        UpForce = 0.f;
        EndUp = true;
        PlayerChecker::instance->setArmed(false);
    } else {
        UpButton->setActive(true);
        for (const auto& bubble : bubbles)
            bubble->setActive(true);
        EndUp = false;
        UpForce = climbSpeedUnderWater;
        PlayerChecker::instance->setArmed(true);
    }
}

void FishController::stopClimbAtTheSurface() {
    engine::Vec3 position = transform().position();
    position.y = waterLine - surfaceDepth;
    transform().setPosition(position);
    stopRising();
}

void FishController::stopRising() {
    engine::Vec3 velocity = body->velocity();
    // Caps only the upward part: 3 becomes 0, while a fall of -2 stays -2 and sideways motion is
    // kept.
    velocity.y = std::min(velocity.y, 0.f);
    body->setVelocity(velocity);
}

void FishController::onCollision(engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag("Building")) return;
    // The form sits below the hero in the hierarchy, so the controller is looked up at the top of
    // the parent chain.
    engine::GameObject* root = &gameObject();
    while (root->parent())
        root = root->parent();
    // The hero's root carries the controller; a root without one is a scene fault, reported as such.
    engine::Ref<PlayerController>(root->getComponent<PlayerController>())->startWarning();
}

void FishController::TransformHeli() {
    UpButton->setActive(true);
    speedUp = false;
}

// The first call sees 0 and the second 1; later calls see larger numbers and do nothing. As temp
// is a registered field, a scene that sets it to 1 goes straight to the explosions.
void FishController::HelicopterWarning() {
    const int before = temp++;
    if (before == 0) {
        engine::Log::message("warning");
        heliWarning->TriggerDialogue();
    } else if (before == 1) {
        startRoutine(DestroyHeli(), "DestroyHeli");
    }
}

// The loss falls two seconds after the start, one gap after each explosion.
engine::Routine FishController::DestroyHeli() {
    FishAnimator->play("Helicopter");
    explo1->setActive(true);
    co_await engine::waitSeconds(explosionGap);
    explo2->setActive(true);
    co_await engine::waitSeconds(explosionGap);
    GameManager::instance->loseBecause("loss.bee");
}

void FishController::reflect(engine::ClassBuilder<FishController>& c) {
    c.field("bubbles", &FishController::bubbles);
    c.field("body", &FishController::body);
    c.field("UpForce", &FishController::UpForce);
    c.field("ForwardForce", &FishController::ForwardForce);
    c.field("DownForce", &FishController::DownForce);
    c.field("speedUp", &FishController::speedUp);
    c.field("speedDown", &FishController::speedDown);
    c.field("camera", &FishController::camera);
    c.field("FishAnimator", &FishController::FishAnimator);
    c.field("isForward", &FishController::isForward);
    c.field("tiltback", &FishController::tiltback);
    c.field("defaultState", &FishController::defaultState);
    c.field("UpButton", &FishController::UpButton);
    c.field("helicopterButton", &FishController::helicopterButton);
    c.field("helicopterWarningBtn", &FishController::helicopterWarningBtn);
    c.field("warning", &FishController::warning);
    c.field("heliWarning", &FishController::heliWarning);
    c.field("explo1", &FishController::explo1);
    c.field("explo2", &FishController::explo2);
    c.field("fish", &FishController::fish);
    c.field("temp", &FishController::temp);
    c.field("EndUp", &FishController::EndUp);
    c.method("SpeedUpTrue", &FishController::SpeedUpTrue);
    c.method("SpeedUpFalse", &FishController::SpeedUpFalse);
    c.method("SpeedDownTrue", &FishController::SpeedDownTrue);
    c.method("SpeedDownFalse", &FishController::SpeedDownFalse);
    c.method("TransformHeli", &FishController::TransformHeli);
    c.method("HelicopterWarning", &FishController::HelicopterWarning);
    c.method("DestroyHeli", &FishController::DestroyHeli);
}

ENGINE_REGISTER(FishController)
