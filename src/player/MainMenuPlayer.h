#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"

#include <vector>

class PlayerCamera;

// The demonstration hero of the main menu: a reduced PlayerController. It keeps the three form
// slots, the position hand-over between them, the aiming sweep and the form buttons' ChangePlayer,
// with shorter change sequences and no slider, warnings, layouts, camera hand-over or sky switch.
class MainMenuPlayer : public engine::Behaviour {
public:
    static engine::Ref<MainMenuPlayer> instance; // set at creation; nothing reads it

    std::vector<engine::Ref<engine::GameObject>> player; // slots: 0 person, 1 fish, 2 bee
    engine::Ref<engine::GameObject> raycaster;
    engine::Ref<PlayerCamera> cam;                  // read by nothing here
    engine::Ref<engine::Behaviour> enemyController; // read by nothing here
    std::vector<engine::Ref<engine::GameObject>> enemies;
    engine::Ref<engine::Animator> CarAnim;
    engine::Ref<engine::Animator> PersonAnim; // read by nothing here
    engine::Ref<engine::Animator> Bee;
    engine::Ref<engine::GameObject> CFPanel; // read by nothing here
    engine::Ref<engine::GameObject> PlayerControls;
    std::vector<engine::Ref<engine::GameObject>> ThirdPersonBeamGuns; // read by nothing here
    int Person = 0;
    int car = 1;
    int Helicopter = 2;
    engine::Vec3 PlayerPos{0.f};
    engine::Quat playerRot{engine::identityRotation};
    float UpDownValue = 0.f;
    bool Up = true;

    // The form in play: the last slot whose own flag is on, or slot 0 when none is.
    engine::Ref<engine::GameObject> ActiveGameObject() const;

    // 2 the bee, 1 the fish, 0 back to the person (from the bee if it is out); anything else nothing.
    void ChangePlayer(int i);

    void onCreate() override;
    void onStart() override;

    static void reflect(engine::ClassBuilder<MainMenuPlayer>& c);

private:
    void UpdateModified();
    float UpDownValues();

    engine::Routine PersonToFish();
    engine::Routine PersonToBee();
    engine::Routine CarToPerson();
    engine::Routine BeeToPerson();
    // As in the level; nothing starts it in the main menu.
    engine::Routine turnOnPlayerChecker();

    // The object in slot `index`, or nullptr when the scene gives no such slot.
    engine::GameObject* slot(int index) const;
};
