/*
 * Turns slider releases and form codes into timed changes of form, and a form in the wrong place
 * into a delayed loss. Changes to the fish or the bee swap the active slots before their wait,
 * changes back to the person after it, and each ends by handing the camera to the new form. The
 * three warnings share one routine; the person's can be asked for by both the slider and the
 * per-frame watch, which share a time stamp.
 */
#include "player/PlayerController.h"

#include "camera/PlayerCamera.h"
#include "enemies/EnemyContoller.h"
#include "level/GameManager.h"
#include "level/UIManager.h"
#include "platform/character/VehicleFollowCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"
#include "player/FishController.h"
#include "player/PlayerChecker.h"
#include "world/SkyBoxChanger.h"

engine::Ref<PlayerController> PlayerController::instance;

namespace {
// FishController.cpp holds the same height as a constant of its own, so the two have to change
// together.
constexpr float waterLine = 60.f;
constexpr float fishDepth = 48.f;
constexpr float warningSeconds = 5.f;
// Slider bands; compared in double so that 0.3f and 0.65f (just below 0.65) both choose the bee.
constexpr double fishBandEnd = 0.3;
constexpr double beeBandEnd = 0.65;
// The camera targets among the hero's children.
constexpr size_t personCameraChild = 0;
constexpr size_t beeCameraChild = 2;
// Child order is not slot order: the fish is slot 1, but its camera target is child 3.
constexpr size_t fishCameraChild = 3;

// Shows `message`, and after the warning time ends the level for `reason` (a phrase) and hides it
// again. Nothing withdraws a warning once shown.
engine::Routine endLevelAfterWarning(engine::Ref<engine::GameObject> message, std::string reason) {
    message->setActive(true);
    co_await engine::waitSeconds(warningSeconds);
    GameManager::instance->loseBecause(reason);
    message->setActive(false);
}

void setAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& object : objects)
        object->setActive(active);
}
} // namespace

void PlayerController::onCreate() {
    instance = this;
}

void PlayerController::SliderUnPressed() {
    const double s = static_cast<double>(playerSlider->value);
    if (s >= 0.0 && s < fishBandEnd) {
        engine::Log::message(ActiveGameObject()->name());
        playerSlider->setValue(0.f);
        startRoutine(PersonToFish(), "PersonToFish");
    } else if (s >= fishBandEnd && s < beeBandEnd) {
        playerSlider->setValue(0.5f);
        engine::GameObject& bee = *player.at(2);
        // When the bee is chosen again while it is out, a held climb is let go so that it does not
        // carry on through the sequence.
        if (bee.activeInHierarchy())
            if (auto* controls = bee.getComponent<FishController>()) controls->SpeedUpFalse();
        // The height test below counts on the sequence having run up to its first wait, by which
        // point the slots are swapped.
        startRoutine(PersonToBee(), "PersonToBee");
        UIManager::instance->UpButton->setActive(true);
        // The bee is already out here, at the place the last form had.
        if (ActiveGameObject()->transform().position().y < waterLine)
            startRoutine(Heliwarning(), "Heliwarning");
    } else if (s >= beeBandEnd && s <= 1.0) {
        playerSlider->setValue(1.f);
        ChangePlayer(0);
        // The person comes out only after a second: this is the height of the form still in play.
        if (ActiveGameObject()->transform().position().y < waterLine) startRobotwarning();
    }
}

// Example: the slider warns at 10 s and the watch asks again at 11 s, when the person comes out;
// 11 - 10 is under 5, so it is refused, and the first warning ends the level at 15 s.
void PlayerController::startRobotwarning() {
    // The watch and the slider warn about the same stay under water: one warning ends the level.
    if (engine::Time::time() - lastRobotWarning_ < warningSeconds) return;
    lastRobotWarning_ = engine::Time::time();
    startRoutine(Robotwarning(), "Robotwarning");
}

void PlayerController::onUpdate() {
    if (warnPersonUnderWater) watchPersonUnderWater();
}

// Asks for one warning per stay: the latch is set on the first frame under the line and released
// when the person surfaces or is put away. It is set even if startRobotwarning refuses, as an
// earlier warning is then still running.
void PlayerController::watchPersonUnderWater() {
    engine::GameObject* person = slot(Person);
    if (!person || !person->activeInHierarchy() || person->transform().position().y >= waterLine) {
        personWarned_ = false;
        return;
    }
    if (personWarned_) return;
    personWarned_ = true;
    startRobotwarning();
}

void PlayerController::startWarning() {
    startRoutine(warning(), "warning");
}

// Not a coroutine itself: like the two below, it hands back the shared routine and chooses only
// the message and the loss phrase.
engine::Routine PlayerController::warning() {
    return endLevelAfterWarning(WarningText, "loss.building");
}
engine::Routine PlayerController::Robotwarning() {
    return endLevelAfterWarning(RobotWarning, "loss.water");
}
engine::Routine PlayerController::Heliwarning() {
    return endLevelAfterWarning(HeliWarning, "loss.bee");
}

void PlayerController::handCameraTo(size_t index) {
    PlayerCamera& camera = *cam;
    // The target is set before the camera is enabled, so its first update follows the new form; a
    // vehicle camera on the same object is turned off first.
    camera.target = &gameObject().child(index);
    if (auto* vehicleCamera = camera.getComponent<engine::VehicleFollowCamera>())
        vehicleCamera->setEnabled(false);
    camera.setEnabled(true);
}

engine::Routine PlayerController::PersonToFish() {
    player.at(0)->setActive(false);
    player.at(1)->setActive(true);
    player.at(2)->setActive(false);
    UIManager::instance->FishControls();
    CFPanel->setActive(false);
    PlayerControls->setActive(false);
    co_await engine::waitSeconds(1.5f);
    engine::GameObject& fish = *player.at(1);
    // Read after the wait, because the fish may have moved meanwhile. From (10, 62, -5) it sinks
    // to (10, 48, -5); the tween is not awaited, so the controls return while it is still sinking.
    const engine::Vec3 at = fish.transform().position();
    engine::Tween::moveTo(fish, {.position = engine::Vec3(at.x, fishDepth, at.z), .time = 0.8f});
    PlayerControls->setActive(true);
    CFPanel->setActive(true);
    handCameraTo(fishCameraChild);
    SkyBoxChanger::instance->gameObject().setActive(true);
}

engine::Routine PlayerController::PersonToBee() {
    Bee->play("Bee");
    player.at(0)->setActive(false);
    player.at(1)->setActive(false);
    player.at(2)->setActive(true);
    UIManager::instance->HeliCopterControls();
    setAll(ThirdPersonBeamGuns, false);
    CFPanel->setActive(false);
    PlayerControls->setActive(false);
    co_await engine::waitSeconds(3.f);
    PlayerControls->setActive(true);
    CFPanel->setActive(true);
    handCameraTo(beeCameraChild);
    SkyBoxChanger::instance->gameObject().setActive(false);
    startRoutine(turnOnPlayerChecker(), "turnOnPlayerChecker");
}

engine::Routine PlayerController::CarToPerson() {
    // Takes away the fish's speed at the start of the second in which it still stays in play.
    if (auto* body = player.at(car)->getComponent<engine::RigidBody>()) body->setVelocity(engine::Vec3(0.f));
    CarAnim->setTrigger("person");
    CarAnim->play("fish animation 0");
    UIManager::instance->PersonControls();
    co_await engine::waitSeconds(1.f);
    player.at(Person)->setActive(true);
    player.at(car)->setActive(false);
    player.at(Helicopter)->setActive(false);
    handCameraTo(personCameraChild);
}

// The bee stays in play through the wait and the slots are swapped after it; unlike in
// CarToPerson, the controls are hidden meanwhile.
engine::Routine PlayerController::BeeToPerson() {
    Bee->play("BeeToPerson");
    UIManager::instance->PersonControls();
    setAll(ThirdPersonBeamGuns, true);
    CFPanel->setActive(false);
    PlayerControls->setActive(false);
    co_await engine::waitSeconds(1.f);
    PlayerControls->setActive(true);
    CFPanel->setActive(true);
    player.at(Person)->setActive(true);
    player.at(car)->setActive(false);
    player.at(Helicopter)->setActive(false);
    handCameraTo(personCameraChild);
}

void PlayerController::reflect(engine::ClassBuilder<PlayerController>& c) {
    c.base<FormSlots>();
    c.field("cam", &PlayerController::cam);
    c.field("enemyController", &PlayerController::enemyController);
    c.field("CarAnim", &PlayerController::CarAnim);
    c.field("PersonAnim", &PlayerController::PersonAnim);
    c.field("Bee", &PlayerController::Bee);
    c.field("CFPanel", &PlayerController::CFPanel);
    c.field("PlayerControls", &PlayerController::PlayerControls);
    c.field("ThirdPersonBeamGuns", &PlayerController::ThirdPersonBeamGuns);
    c.field("playerSlider", &PlayerController::playerSlider);
    c.field("WarningText", &PlayerController::WarningText);
    c.field("RobotWarning", &PlayerController::RobotWarning);
    c.field("HeliWarning", &PlayerController::HeliWarning);
    c.field("isPressed", &PlayerController::isPressed);
    c.field("warnPersonUnderWater", &PlayerController::warnPersonUnderWater);
    c.method("SliderUnPressed", &PlayerController::SliderUnPressed);
    c.method("startWarning", &PlayerController::startWarning);
    c.method("warning", &PlayerController::warning);
    c.method("Robotwarning", &PlayerController::Robotwarning);
    c.method("Heliwarning", &PlayerController::Heliwarning);
    c.method("PersonToFish", &PlayerController::PersonToFish);
    c.method("PersonToBee", &PlayerController::PersonToBee);
    c.method("CarToPerson", &PlayerController::CarToPerson);
    c.method("BeeToPerson", &PlayerController::BeeToPerson);
}

ENGINE_REGISTER(PlayerController)
