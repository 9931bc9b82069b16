#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Slider.h"
#include "player/FormSlots.h"

#include <vector>

class EnemyContoller;
class PlayerCamera;

// The hero of a level: owns the three form objects, of which the active one is in play, keeps the
// idle forms at its place, carries the aiming object, turns the form slider into changes of form and
// runs the warnings that end the level when a form is taken in the wrong place.
class PlayerController : public FormSlots {
public:
    static engine::Ref<PlayerController> instance;

    engine::Ref<PlayerCamera> cam;
    // The level's waypoint gunner, named by the scene for the hero to know; no routine reads it yet,
    // but a scene that names something else here is refused as it loads.
    engine::Ref<EnemyContoller> enemyController;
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
    bool isPressed = false;
    // The person under the water line however it got there (walked down a beach, dropped from the bee
    // over the sea, fell off a deck) starts the same warning as choosing it there. Off by default; the
    // level scene switches it on.
    bool warnPersonUnderWater = false;

    void SliderUnPressed();
    void startWarning();

    void onCreate() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<PlayerController>& c);

private:
    void watchPersonUnderWater();
    void startRobotwarning();

    // Whether the person's present stay under water has had its warning.
    bool personWarned_ = false;
    // Scaled time of the last person warning, so one stay under water is warned once.
    double lastRobotWarning_ = -1e9;

    engine::Routine warning();
    engine::Routine Robotwarning();
    engine::Routine Heliwarning();

    engine::Routine PersonToFish() override;
    engine::Routine PersonToBee() override;
    engine::Routine CarToPerson() override;
    engine::Routine BeeToPerson() override;

    // Points the follow camera at child `index` of this object and makes it the camera in charge.
    void handCameraTo(size_t index);
};
