#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Slider.h"

#include <vector>

class PlayerCamera;

// The hero of a level: owns the three form objects, of which the active one is in play, keeps the
// idle forms at its place, carries the aiming object, turns the form slider into changes of form and
// runs the warnings that end the level when a form is taken in the wrong place.
class PlayerController : public engine::Behaviour {
public:
    static engine::Ref<PlayerController> instance;

    std::vector<engine::Ref<engine::GameObject>> player; // slots: 0 person, 1 fish, 2 bee
    engine::Ref<engine::GameObject> raycaster;
    engine::Ref<PlayerCamera> cam;
    engine::Ref<engine::Behaviour> enemyController; // the waypoint gunner; nothing reads it
    std::vector<engine::Ref<engine::GameObject>> enemies;
    engine::Ref<engine::Animator> CarAnim;
    engine::Ref<engine::Animator> PersonAnim;
    engine::Ref<engine::Animator> Bee;
    engine::Ref<engine::GameObject> CFPanel;
    engine::Ref<engine::GameObject> PlayerControls;
    std::vector<engine::Ref<engine::GameObject>> ThirdPersonBeamGuns;
    engine::Ref<engine::Slider> playerSlider;
    engine::Ref<engine::GameObject> WarningText;
    engine::Ref<engine::GameObject> RobotWarning;
    engine::Ref<engine::GameObject> HeliWarning;
    int Person = 0;
    int car = 1;
    int Helicopter = 2;
    engine::Vec3 PlayerPos{0.f};
    engine::Quat playerRot{engine::identityRotation};
    float UpDownValue = 0.f;
    bool Up = true;
    bool isPressed = false;

    // The form in play: the last slot whose own flag is on, or slot 0 when none is.
    engine::Ref<engine::GameObject> ActiveGameObject() const;

    void ChangePlayer(int i);
    void SliderUnPressed();
    void startWarning();

    void onCreate() override;
    void onStart() override;

    static void reflect(engine::ClassBuilder<PlayerController>& c);

private:
    void UpdateModified();
    float UpDownValues();

    engine::Routine warning();
    engine::Routine Robotwarning();
    engine::Routine Heliwarning();

    engine::Routine PersonToFish();
    engine::Routine PersonToBee();
    engine::Routine CarToPerson();
    engine::Routine BeeToPerson();
    engine::Routine turnOnPlayerChecker();

    // Points the follow camera at child `index` of this object and makes it the camera in charge.
    void handCameraTo(size_t index);
    // The object in slot `index`, or nullptr when the scene gives no such slot.
    engine::GameObject* slot(int index) const;
};
