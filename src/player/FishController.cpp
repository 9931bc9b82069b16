#include "player/FishController.h"

#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/tween/Tween.h"
#include "player/PlayerChecker.h"
#include "player/PlayerController.h"

engine::Ref<FishController> FishController::instance;

namespace {
constexpr float waterLine = 60.f;
constexpr float climbSpeedUnderWater = 5.f;
constexpr float turnTime = 1.f;
constexpr float explosionGap = 1.f;
} // namespace

void FishController::onStart() {
    instance = this;
    body = getComponent<engine::RigidBody>();
}

void FishController::onPhysicsStep() {
    const float horizontal = engine::Input::getAxis("Horizontal");
    const float vertical = engine::Input::getAxis("Vertical");
    if (horizontal < 0.f) {
        turnToCameraHeading();
        setLocalVelocity(0, -ForwardForce);
    }
    if (horizontal > 0.f) {
        turnToCameraHeading();
        setLocalVelocity(0, ForwardForce);
    }
    if (vertical < 0.f) {
        turnToCameraHeading();
        setLocalVelocity(2, -ForwardForce);
    }
    if (vertical > 0.f) {
        turnToCameraLocalHeading();
        setLocalVelocity(2, ForwardForce);
    }
    if (speedUp) setLocalVelocity(1, UpForce);
    // Written last, so holding both buttons goes down.
    if (speedDown) setLocalVelocity(1, -DownForce);
}

void FishController::onUpdate() {
    if (transform().position().y > waterLine) {
        speedUp = false;
        UpButton->setActive(false);
        for (const auto& bubble : bubbles)
            bubble->setActive(false);
        UpForce = 0.f;
        EndUp = true;
        setCheckerArmed(false);
    } else {
        UpButton->setActive(true);
        for (const auto& bubble : bubbles)
            bubble->setActive(true);
        EndUp = false;
        UpForce = climbSpeedUnderWater;
        setCheckerArmed(true);
    }
}

void FishController::onCollision(engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag("Building")) return;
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

void FishController::HelicopterWarning() {
    const int before = temp++;
    if (before == 0) {
        engine::Log::message("warning");
        heliWarning->TriggerDialogue();
    } else if (before == 1) {
        startRoutine(DestroyHeli(), "DestroyHeli");
    }
}

engine::Routine FishController::DestroyHeli() {
    FishAnimator->play("Helicopter");
    explo1->setActive(true);
    co_await engine::waitSeconds(explosionGap);
    explo2->setActive(true);
    co_await engine::waitSeconds(explosionGap);
    GameManager::instance->isGameover = true;
}

void FishController::turnToCameraHeading() {
    const engine::Vec3 own = transform().eulerAngles();
    const engine::Vec3 view = camera->transform().eulerAngles();
    engine::Tween::rotateUpdate(gameObject(),
                                {.rotation = engine::Vec3(own.x, view.y, view.z), .time = turnTime});
}

void FishController::turnToCameraLocalHeading() {
    const engine::Vec3 own = transform().localEulerAngles();
    const engine::Vec3 view = camera->transform().localEulerAngles();
    engine::Tween::rotateUpdate(gameObject(),
                                {.rotation = engine::Vec3(own.x, view.y, view.z), .time = turnTime});
}

void FishController::setLocalVelocity(int axis, float value) {
    engine::RigidBody& rigidBody = *body;
    engine::Vec3 local = transform().inverseTransformDirection(rigidBody.velocity());
    local[axis] = value;
    rigidBody.setVelocity(transform().transformDirection(local));
}

void FishController::setCheckerArmed(bool armed) {
    PlayerChecker& checker = *PlayerChecker::instance;
    checker.setEnabled(armed);
    engine::Ref<engine::BoxCollider>(checker.getComponent<engine::BoxCollider>())->setEnabled(armed);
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
