#include "player/MainMenuPlayer.h"

#include "camera/PlayerCamera.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerChecker.h"

engine::Ref<MainMenuPlayer> MainMenuPlayer::instance;

namespace {
constexpr float updatePeriod = 0.15f;
constexpr float raycasterHeight = 2.f;
constexpr float sweepSpeed = 700.f; // degrees per second of the frame the step runs in
constexpr float sweepLimit = -2.f;
constexpr float checkerArmingHeight = 55.f;
constexpr float checkerPollSeconds = 0.1f;
// Instead of gliding to depth, the menu's fish is pushed down once.
const engine::Vec3 fishPush{0.f, -900000.f, 0.f};
} // namespace

engine::Ref<engine::GameObject> MainMenuPlayer::ActiveGameObject() const {
    if (player.empty()) return {};
    engine::Ref<engine::GameObject> result = player[0];
    for (const auto& form : player)
        if (form && form->activeSelf()) result = form;
    return result;
}

engine::GameObject* MainMenuPlayer::slot(int index) const {
    if (index < 0 || index >= static_cast<int>(player.size())) return nullptr;
    return player[index].get();
}

void MainMenuPlayer::onCreate() {
    instance = this;
}

void MainMenuPlayer::onStart() {
    enemies.clear();
    for (engine::GameObject* enemy : world().findAllWithTag("Enemy"))
        enemies.emplace_back(enemy);
    invokeRepeating("UpdateModified", 0.f, updatePeriod);
}

void MainMenuPlayer::UpdateModified() {
    engine::GameObject* person = slot(Person);
    engine::GameObject* fish = slot(car);
    engine::GameObject* bee = slot(Helicopter);
    auto place = [this](engine::GameObject* form, bool withRotation) {
        if (!form) return;
        form->transform().setPosition(PlayerPos);
        if (withRotation) form->transform().setRotation(playerRot);
    };
    // Each check runs in turn, not as alternatives.
    auto follow = [&](engine::GameObject* source, engine::GameObject* first, engine::GameObject* second,
                      bool withRotation) {
        if (!source || !source->activeInHierarchy()) return;
        PlayerPos = source->transform().position();
        if (withRotation) playerRot = source->transform().rotation();
        place(first, withRotation);
        place(second, withRotation);
        if (raycaster) raycaster->setActive(true);
    };
    follow(person, fish, bee, true);
    follow(fish, person, bee, true);
    follow(bee, person, fish, false); // the bee's heading stays its own

    if (!raycaster) return;
    engine::Transform& aim = raycaster->transform();
    aim.setPosition({PlayerPos.x, PlayerPos.y + raycasterHeight, PlayerPos.z});
    const engine::Ref<engine::GameObject> active = ActiveGameObject();
    if (!active) return;
    const engine::Vec3 own = aim.eulerAngles();
    aim.setEulerAngles({own.x, active->transform().eulerAngles().y + UpDownValues(), own.z});
}

float MainMenuPlayer::UpDownValues() {
    const float step = sweepSpeed * engine::Time::deltaTime();
    float v = UpDownValue;
    if (v <= 0.f && Up) {
        v += step;
        UpDownValue = v;
        if (v > 0.f) Up = false;
    } else if (v >= sweepLimit && !Up) {
        v -= step;
        UpDownValue = v;
        if (v < sweepLimit) Up = true;
    }
    return v;
}

void MainMenuPlayer::ChangePlayer(int i) {
    switch (i) {
    case 2:
        startRoutine(PersonToBee(), "PersonToBee");
        break;
    case 1:
        startRoutine(PersonToFish(), "PersonToFish");
        break;
    case 0:
        if (player.at(2)->activeSelf())
            startRoutine(BeeToPerson(), "BeeToPerson");
        else
            startRoutine(CarToPerson(), "CarToPerson");
        break;
    default:
        break;
    }
}

engine::Routine MainMenuPlayer::PersonToFish() {
    player.at(0)->setActive(false);
    player.at(1)->setActive(true);
    player.at(2)->setActive(false);
    PlayerControls->setActive(false);
    co_await engine::waitSeconds(1.5f);
    if (auto* body = player.at(1)->getComponent<engine::RigidBody>())
        body->addForce(fishPush, engine::ForceMode::Force);
    PlayerControls->setActive(true);
}

engine::Routine MainMenuPlayer::PersonToBee() {
    Bee->play("Bee");
    player.at(0)->setActive(false);
    player.at(1)->setActive(false);
    player.at(2)->setActive(true);
    co_await engine::waitSeconds(3.f);
}

engine::Routine MainMenuPlayer::CarToPerson() {
    if (auto* body = player.at(car)->getComponent<engine::RigidBody>()) body->setVelocity(engine::Vec3(0.f));
    CarAnim->setTrigger("person");
    CarAnim->play("fish animation 0");
    co_await engine::waitSeconds(1.f);
    player.at(Person)->setActive(true);
    player.at(car)->setActive(false);
    player.at(Helicopter)->setActive(false);
}

engine::Routine MainMenuPlayer::BeeToPerson() {
    Bee->play("BeeToPerson");
    co_await engine::waitSeconds(1.f);
    player.at(Person)->setActive(true);
    player.at(car)->setActive(false);
    player.at(Helicopter)->setActive(false);
}

engine::Routine MainMenuPlayer::turnOnPlayerChecker() {
    co_await engine::waitSeconds(checkerPollSeconds);
    if (player.at(Helicopter)->transform().position().y > checkerArmingHeight) {
        PlayerChecker& checker = *PlayerChecker::instance;
        if (auto* volume = checker.getComponent<engine::BoxCollider>()) volume->setEnabled(true);
        checker.setEnabled(true);
    } else {
        startRoutine(turnOnPlayerChecker(), "turnOnPlayerChecker");
    }
}

void MainMenuPlayer::reflect(engine::ClassBuilder<MainMenuPlayer>& c) {
    c.field("player", &MainMenuPlayer::player);
    c.field("raycaster", &MainMenuPlayer::raycaster);
    c.field("cam", &MainMenuPlayer::cam);
    c.field("enemyController", &MainMenuPlayer::enemyController);
    c.field("enemies", &MainMenuPlayer::enemies);
    c.field("CarAnim", &MainMenuPlayer::CarAnim);
    c.field("PersonAnim", &MainMenuPlayer::PersonAnim);
    c.field("Bee", &MainMenuPlayer::Bee);
    c.field("CFPanel", &MainMenuPlayer::CFPanel);
    c.field("PlayerControls", &MainMenuPlayer::PlayerControls);
    c.field("ThirdPersonBeamGuns", &MainMenuPlayer::ThirdPersonBeamGuns);
    c.field("Person", &MainMenuPlayer::Person);
    c.field("car", &MainMenuPlayer::car);
    c.field("Helicopter", &MainMenuPlayer::Helicopter);
    c.field("PlayerPos", &MainMenuPlayer::PlayerPos);
    c.field("playerRot", &MainMenuPlayer::playerRot);
    c.field("UpDownValue", &MainMenuPlayer::UpDownValue);
    c.field("Up", &MainMenuPlayer::Up);
    c.method("ChangePlayer", &MainMenuPlayer::ChangePlayer);
    c.method("UpdateModified", &MainMenuPlayer::UpdateModified);
    c.method("PersonToFish", &MainMenuPlayer::PersonToFish);
    c.method("PersonToBee", &MainMenuPlayer::PersonToBee);
    c.method("CarToPerson", &MainMenuPlayer::CarToPerson);
    c.method("BeeToPerson", &MainMenuPlayer::BeeToPerson);
    c.method("turnOnPlayerChecker", &MainMenuPlayer::turnOnPlayerChecker);
}

ENGINE_REGISTER(MainMenuPlayer)
