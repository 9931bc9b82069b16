/*
 * Plays the menu hero's changes of form as routines that switch the objects in the player slots on
 * and off, with waits in between. A change to the fish or the bee swaps the objects first and
 * waits afterwards; a change back to the person starts the animation, waits one second and only
 * then swaps. The routines override those of FormSlots and are registered by name.
 */
#include "player/MainMenuPlayer.h"

#include "camera/PlayerCamera.h"
#include "enemies/EnemyContoller.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerChecker.h"

engine::Ref<MainMenuPlayer> MainMenuPlayer::instance;

namespace {
// Instead of gliding to depth, the menu's fish is pushed down once.
const engine::Vec3 fishPush{0.f, -900000.f, 0.f};
} // namespace

void MainMenuPlayer::onCreate() {
    instance = this;
}

engine::Routine MainMenuPlayer::PersonToFish() {
    player.at(0)->setActive(false);
    player.at(1)->setActive(true);
    player.at(2)->setActive(false);
    PlayerControls->setActive(false);
    co_await engine::waitSeconds(1.5f);
    // The push waits until the 1.5 seconds are over. A fish without a RigidBody is simply not
    // pushed, and the controls still come back.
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
    // The car stays active for one more second, so its velocity is cleared first; otherwise it
    // could drift on while the animation plays.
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
    // The slots stay as they were until the second is over, which gives the animation started
    // above time to run.
    player.at(Person)->setActive(true);
    player.at(car)->setActive(false);
    player.at(Helicopter)->setActive(false);
}

void MainMenuPlayer::reflect(engine::ClassBuilder<MainMenuPlayer>& c) {
    c.base<FormSlots>();
    c.field("cam", &MainMenuPlayer::cam);
    c.field("enemyController", &MainMenuPlayer::enemyController);
    c.field("CarAnim", &MainMenuPlayer::CarAnim);
    c.field("PersonAnim", &MainMenuPlayer::PersonAnim);
    c.field("Bee", &MainMenuPlayer::Bee);
    c.field("CFPanel", &MainMenuPlayer::CFPanel);
    c.field("PlayerControls", &MainMenuPlayer::PlayerControls);
    c.field("ThirdPersonBeamGuns", &MainMenuPlayer::ThirdPersonBeamGuns);
    c.method("PersonToFish", &MainMenuPlayer::PersonToFish);
    c.method("PersonToBee", &MainMenuPlayer::PersonToBee);
    c.method("CarToPerson", &MainMenuPlayer::CarToPerson);
    c.method("BeeToPerson", &MainMenuPlayer::BeeToPerson);
}

ENGINE_REGISTER(MainMenuPlayer)
