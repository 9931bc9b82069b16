#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Slider.h"
#include "player/PlayerController.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace hero_scene {

// A small level around the hero: the level controller and the interface that its game over needs,
// the control layouts, the touch panels, the form slider and the three warnings, the hero with its
// four children (0 person with two beam guns, 1 aiming object, 2 bee, 3 fish), the camera with both
// follow components, the sky switch, a disarmed checker volume and an inactive intruder inside it.
inline const char* const sceneText = R"({"objects": [
  {"id": 1, "components": [{"type": "LevelManager"}]},
  {"id": 2, "name": "GM", "components": [{"type": "GameManager", "enemyStats": "template:EnemyStats",
                                           "enemyStatsPanel": "#3"}]},
  {"id": 3, "name": "Bars"},
  {"id": 4, "name": "UI", "components": [
     {"type": "UIManager", "GameOverPanel": "#5", "GameOverPanelRef": "#4", "joystick": "#6",
      "HelicopterAndCarControls": "#7", "BeamButton": "#8", "UpButton": "#9"},
     {"type": "GameOverPanel"}, {"type": "adds"}]},
  {"id": 5, "name": "GameOverPanel", "active": false},
  {"id": 6, "name": "Joystick"},
  {"id": 7, "name": "VehicleButtons", "active": false},
  {"id": 8, "name": "BeamButton"},
  {"id": 9, "name": "UpButton", "active": false},
  {"id": 10, "name": "CFPanel"},
  {"id": 11, "name": "PlayerControls"},
  {"id": 12, "name": "FormSlider", "components": [{"type": "Slider", "value": 1}]},
  {"id": 13, "name": "WarningText", "active": false},
  {"id": 14, "name": "RobotWarning", "active": false},
  {"id": 15, "name": "HeliWarning", "active": false},
  {"id": 20, "name": "Hero", "tag": "Player", "position": [100, 61.5, 200],
   "components": [{"type": "PlayerController", "player": ["#21", "#24", "#23"], "raycaster": "#22",
                   "cam": "#30:PlayerCamera", "CarAnim": "#24:Animator", "Bee": "#23:Animator",
                   "CFPanel": "#10", "PlayerControls": "#11", "ThirdPersonBeamGuns": ["#25", "#26"],
                   "playerSlider": "#12:Slider", "WarningText": "#13", "RobotWarning": "#14",
                   "HeliWarning": "#15"}],
   "children": [
     {"id": 21, "name": "ThirdPersonController", "tag": "Player",
      "children": [{"id": 25, "name": "BeamGunLeft"}, {"id": 26, "name": "BeamGunRight"}]},
     {"id": 22, "name": "Player"},
     {"id": 23, "name": "Bee", "tag": "Player", "active": false, "components": [
        {"type": "Animator", "controller": {"states": [{"name": "Fly", "length": 1, "loop": true},
                                                       {"name": "Bee", "length": 3},
                                                       {"name": "BeeToPerson", "length": 1}]}},
        {"type": "FishController", "enabled": false}]},
     {"id": 24, "name": "Fish", "tag": "Player", "active": false, "components": [
        {"type": "Animator", "controller": {"states": [{"name": "Swim", "length": 1, "loop": true},
                                                       {"name": "fish animation 0", "length": 1}],
                                            "parameters": [{"name": "person", "type": "trigger"}]}},
        {"type": "RigidBody", "useGravity": false}]}]},
  {"id": 30, "name": "MainCamera", "tag": "MainCamera", "position": [100, 65, 190],
   "components": [{"type": "Camera"}, {"type": "VehicleFollowCamera", "target": "#21"},
                  {"type": "PlayerCamera", "enabled": false}]},
  {"id": 31, "name": "UnderwaterSky", "components": [{"type": "SkyBoxChanger"}]},
  {"id": 40, "name": "Checker", "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [20, 20, 20], "enabled": false},
     {"type": "PlayerChecker", "player": ["#21", "#24", "#23"], "enabled": false}]},
  {"id": 41, "name": "Intruder", "tag": "Player", "active": false,
   "components": [{"type": "RigidBody", "useGravity": false}, {"type": "SphereCollider"}]}
]})";

// One world with the scene loaded; `start()` runs the first frame, which publishes the statics and
// runs the first UpdateModified.
class HeroScene {
public:
    static constexpr float frame = 0.05f;

    HeroScene() {
        world.scenes().setDataRoot(testing_support::sourceDir());
        testing_support::loadSceneText(world, sceneText, dir);
    }

    void start() { world.tick(frame); }
    // Runs frames of `frame` seconds until `s` more seconds have passed.
    void run(float s) { testing_support::runFrames(world, static_cast<int>(std::lround(s / frame)), frame); }

    engine::GameObject& object(const std::string& path) {
        engine::GameObject* found = nullptr;
        world.forEachObject([&](engine::GameObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    bool shown(const std::string& path) { return object(path).activeSelf(); }
    template <class T> T& component(const std::string& path) {
        T* found = object(path).getComponent<T>();
        if (!found) throw std::runtime_error("no component on " + path);
        return *found;
    }

    PlayerController& controller() { return component<PlayerController>("Hero"); }
    engine::GameObject& person() { return object("Hero/ThirdPersonController"); }
    engine::GameObject& aim() { return object("Hero/Player"); }
    engine::GameObject& bee() { return object("Hero/Bee"); }
    engine::GameObject& fish() { return object("Hero/Fish"); }
    engine::Slider& slider() { return component<engine::Slider>("FormSlider"); }
    std::string beeState() { return component<engine::Animator>("Hero/Bee").currentStateName(); }
    std::string fishState() { return component<engine::Animator>("Hero/Fish").currentStateName(); }

    // Puts one form in play, as the change sequences leave it.
    void putInPlay(engine::GameObject& form) {
        for (auto* slot : {&person(), &fish(), &bee()})
            slot->setActive(slot == &form);
    }
    // Releases the slider at `value`, as the interface does.
    void release(float value) {
        slider().value = value;
        controller().SliderUnPressed();
    }
    size_t gameOvers() const { return log.count("GameOver"); }

    testing_support::TempDir dir;
    engine::World world;
    engine::LogCapture log;
};

} // namespace hero_scene
