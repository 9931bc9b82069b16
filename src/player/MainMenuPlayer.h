#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "player/FormSlots.h"

#include <vector>

class EnemyContoller;
class PlayerCamera;

// The demonstration hero of the main menu: a reduced PlayerController. It keeps the three form
// slots, the position hand-over between them, the aiming sweep and the form buttons' ChangePlayer,
// with shorter change sequences and no slider, warnings, layouts, camera hand-over or sky switch.
class MainMenuPlayer : public FormSlots {
public:
    static engine::Ref<MainMenuPlayer> instance; // set at creation; nothing reads it

    engine::Ref<PlayerCamera> cam;               // read by nothing here
    engine::Ref<EnemyContoller> enemyController; // read by nothing here
    engine::Ref<engine::Animator> CarAnim;
    engine::Ref<engine::Animator> PersonAnim; // read by nothing here
    engine::Ref<engine::Animator> Bee;
    engine::Ref<engine::GameObject> CFPanel; // read by nothing here
    engine::Ref<engine::GameObject> PlayerControls;
    std::vector<engine::Ref<engine::GameObject>> ThirdPersonBeamGuns; // read by nothing here

    void onCreate() override;

    static void reflect(engine::ClassBuilder<MainMenuPlayer>& c);

private:
    engine::Routine PersonToFish() override;
    engine::Routine PersonToBee() override;
    engine::Routine CarToPerson() override;
    engine::Routine BeeToPerson() override;
};
