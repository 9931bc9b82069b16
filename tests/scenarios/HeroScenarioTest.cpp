/*
 * Plays the hero through the level scene at 30 ticks a second and checks form changes, warnings,
 * the camera and the countdown. SetUp() loads the scene with level 0 and hides the tutorial,
 * play() feeds in scenario steps while ticking the world, and the tests then read the scene
 * through the game's static instances. State carries over from one play() to the next, so the
 * durations in a test add up to one timeline. The end of a level is recognised by its line in the
 * captured log.
 */
#include "app/Scenario.h"
#include "camera/PlayerCamera.h"
#include "level/GameManager.h"
#include "level/SlowMotion.h"
#include "platform/character/VehicleFollowCamera.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerChecker.h"
#include "player/PlayerController.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The hero in the real level scene, through the real physics, played by scenario steps.

using namespace engine;
using namespace testing_support;

namespace {

class HeroScenarioTest : public ::testing::Test {
protected:
    // The level number is stored before the scene loads. Tests that loop over cases call this
    // again to start each case from a newly loaded scene.
    void SetUp() override {
        world.settings().setInt("CurrLevel", 0);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        world.tick(step);
        // The tutorial's dialogues hide the controls that these steps work.
        objectAt(world, "Levels/Level0_Tutorial/Tutorial").setActive(false);
    }
    // Plays scenario steps (JSON text) for `seconds`; the steps' times count from now.
    void play(const std::string& steps, double seconds) {
        app::Scenario scenario = app::Scenario::parse(nlohmann::json::parse(steps), "hero steps");
        // Rounds to the nearest frame, because the float step is slightly above 1/30: 1.4 s
        // divides to just under 42, which a plain cast would cut to 41.
        const int frames = static_cast<int>(std::lround(seconds / step));
        for (int frame = 0; frame < frames; ++frame) {
            scenario.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
            world.tick(step);
        }
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    // The tests use slot 0 for the person, 1 for the fish and 2 for the bee. at() throws for a
    // slot outside the list.
    GameObject& form(int slot) { return *PlayerController::instance->player.at(slot); }
    std::string inPlay() { return PlayerController::instance->ActiveGameObject()->name(); }
    size_t gameOvers() const { return log.count("GameOver"); }
    // Both the component and its box collider must be enabled for the checker to count as armed.
    bool checkerArmed() {
        GameObject& checker = PlayerChecker::instance->gameObject();
        return PlayerChecker::instance->enabled() && checker.getComponent<BoxCollider>()->enabled();
    }

    static constexpr float step = 1.f / 30.f;
    World world;
    LogCapture log;
};

// The pointer refers to a static string and is good only until the next call, so pass it straight
// to play(), which copies it. to_string() writes six decimals, too few to tell apart neighbouring
// floats such as 0.65 and 0.65000004.
const char* slide(float value) {
    static std::string text;
    text =
        R"([{"frame": 0, "slide": "Canvas/Controls/PlayerSlider", "value": )" + std::to_string(value) + "}]";
    return text.c_str();
}

TEST_F(HeroScenarioTest, TheSliderAtZeroMakesAFishThatGlidesToFortyEightAndSwims) {
    play(slide(0.f), 1.4);
    EXPECT_EQ(inPlay(), "Fish");
    EXPECT_GT(form(1).transform().position().y, 55.f) << "it waits where the person stood";
    play("[]", 1.2);
    EXPECT_NEAR(form(1).transform().position().y, 48.f, 0.3f);
    const Vec3 before = form(1).transform().position();
    play(R"([{"frame": 0, "axis": "Vertical", "value": 1}, {"frame": 60, "axis": "Vertical", "value": 0}])",
         2.0);
    const Vec3 after = form(1).transform().position();
    // Height is left out of the distance, so that rising or sinking cannot pass for swimming.
    EXPECT_GT(glm::distance(Vec3(after.x, 0, after.z), Vec3(before.x, 0, before.z)), 2.f)
        << "the joystick swims it";
    EXPECT_LT(after.y, 60.f);
    EXPECT_EQ(gameOvers(), 0u);
}

TEST_F(HeroScenarioTest, TheBeeAboveTheWaterFliesUpWithTheUpButtonAndArmsTheChecker) {
    play(slide(0.5f), 0.5);
    EXPECT_EQ(inPlay(), "Bee");
    EXPECT_FALSE(checkerArmed()) << "the checker waits for the end of the change";
    play("[]", 3.0);
    EXPECT_TRUE(checkerArmed()) << "the bee is above 55";
    const float start = form(2).transform().position().y;
    // The button is held for one second, from 0.1 to 1.1 s, and the bee must gain more than 2
    // units of height.
    play(
        R"([{"time": 0.1, "press": "Canvas/Controls/UpButton"}, {"time": 1.1, "release": "Canvas/Controls/UpButton"}])",
        1.5);
    EXPECT_GT(form(2).transform().position().y, start + 2.f);
    // A warning ends the level after 5 s, so this wait is long enough for one raised during the
    // climb to show up.
    play("[]", 5.0);
    EXPECT_EQ(gameOvers(), 0u) << "no warning above the water";
}

TEST_F(HeroScenarioTest, APersonOrABeeChosenUnderWaterWarnsAndEndsTheLevelFiveSecondsLater) {
    struct Case {
        float slider;
        const char* warning;
    };
    for (const Case& c : {Case{1.f, "Canvas/RobotWarning"}, Case{0.5f, "Canvas/HeliWarning"}}) {
        SCOPED_TRACE(c.warning);
        SetUp();
        // Drops the GameOver line of the case before, which would otherwise be counted again.
        log.clear();
        play(slide(0.f), 3.0); // the fish goes down to 48
        play(slide(c.slider), 0.5);
        EXPECT_TRUE(object(c.warning).activeSelf());
        // The checks fall on either side of the 5 s delay: 0.5 + 4.0 = 4.5 s after the choice the
        // level still runs, and at 5.5 s it has ended.
        play("[]", 4.0);
        EXPECT_EQ(gameOvers(), 0u);
        play("[]", 1.0);
        EXPECT_EQ(gameOvers(), 1u) << "5 s after the choice";
    }
}

TEST_F(HeroScenarioTest, TheFishSwimmingIntoABuildingEndsTheLevelFiveSecondsAfterTheFirstHit) {
    play(slide(0.f), 3.0);
    // Put the fish beside the warehouse's foundation and swim into it.
    form(1).transform().setPosition({1080.f, 48.f, 968.f});
    form(1).transform().setEulerAngles({0.f, 0.f, 0.f});
    object("MainCamera").transform().setEulerAngles({0.f, 0.f, 0.f});
    play(R"([{"frame": 0, "axis": "Vertical", "value": 1}])", 1.5);
    EXPECT_TRUE(object("Canvas/WarningText").activeSelf());
    // The first hit comes somewhere within the 1.5 s of swimming, so the end is due between 5 and
    // 6.5 s on this timeline. The checks at 4.5 s and 6.5 s enclose that span, and a count of 1
    // shows that further contact does not end the level twice.
    play(R"([{"frame": 0, "axis": "Vertical", "value": 0}])", 3.0);
    EXPECT_EQ(gameOvers(), 0u);
    play("[]", 2.0);
    EXPECT_EQ(gameOvers(), 1u);
}

TEST_F(HeroScenarioTest, DivingSwitchesToTheUnderwaterLookAndSurfacingSwitchesBack) {
    play(slide(0.f), 3.0);
    EXPECT_EQ(Camera::main()->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_TRUE(RenderSettings::current().fog);
    EXPECT_FALSE(object("DirLight").activeSelf());
    // Up through the surface.
    form(1).getComponent<RigidBody>()->setVelocity({0.f, 0.f, 0.f});
    form(1).transform().setPosition({1015.f, 58.f, 1025.f}); // the basin
    // There is no release step, so the button stays down for the full 3 s and keeps pushing the
    // fish against the surface at 60.
    play(R"([{"frame": 0, "press": "Canvas/Controls/UpButton"}])", 3.0);
    EXPECT_LE(form(1).transform().position().y, 60.f)
        << "the up button brings it to the surface, not out of the water";
    EXPECT_EQ(Camera::main()->clearFlags, CameraClearFlags::Skybox);
    EXPECT_EQ(RenderSettings::current().skybox, "Day");
    EXPECT_FALSE(RenderSettings::current().fog);
    EXPECT_EQ(log.count("underwater"), 1u) << "one dive, however far the fish comes up";
    EXPECT_EQ(log.count("Default"), 1u);
}

TEST_F(HeroScenarioTest, TheFollowCameraTakesEachFormAfterItsHandOver) {
    auto* camera = object("MainCamera").getComponent<PlayerCamera>();
    EXPECT_EQ(camera->target.get(), &form(0));
    play(slide(0.f), 2.0);
    // The target is checked by its place under Hero, child 3 for the fish and child 2 for the bee,
    // while form() goes by the slots of the controller's list.
    EXPECT_EQ(camera->target.get(), &object("Hero").child(3));
    EXPECT_FALSE(object("MainCamera").getComponent<VehicleFollowCamera>()->enabled());
    EXPECT_LT(glm::distance(object("MainCamera").transform().position(), form(1).transform().position()),
              15.f);
    play(slide(0.5f), 3.5);
    EXPECT_EQ(camera->target.get(), &object("Hero").child(2));
    EXPECT_LT(glm::distance(object("MainCamera").transform().position(), form(2).transform().position()),
              15.f);
}

TEST_F(HeroScenarioTest, SliderBandsChooseTheForm) {
    struct Case {
        float value;
        const char* form;
    };
    // 0.65 still belongs to the bee, and 0.65000004, the next float above it, already to the
    // person. The upper edge of the bee's band is therefore inclusive.
    for (const Case& c :
         {Case{0.3f, "Bee"}, Case{0.65f, "Bee"}, Case{0.65000004f, "ThirdPersonController"}}) {
        SCOPED_TRACE(c.value);
        SetUp();
        play(R"([{"frame": 0, "slide": "Canvas/Controls/PlayerSlider", "value": 0.5}])", 3.5); // bee first
        auto& slider = *object("Canvas/Controls/PlayerSlider").getComponent<Slider>();
        // Set on the slider directly, since the text made by slide() would round 0.65000004 to
        // 0.650000.
        slider.setValue(c.value);
        EXPECT_EQ(slider.value, c.value);
        slider.release();
        play("[]", 1.5);
        EXPECT_EQ(inPlay(), c.form);
    }
}

} // namespace

namespace {

TEST_F(HeroScenarioTest, TheBeeChosenOnTheDeckHoversWithoutInput) {
    play(slide(0.5f), 3.5);
    ASSERT_EQ(inPlay(), "Bee");
    const float start = form(2).transform().position().y;
    // 600 ticks give even a slow drift time to grow past the 0.3 allowed.
    play("[]", 20.0);
    EXPECT_NEAR(form(2).transform().position().y, start, 0.3f) << "no climb of its own";
    EXPECT_GT(start, 60.5f) << "it starts on the deck, not inside it";
}

TEST_F(HeroScenarioTest, ThePersonFallingIntoTheSeaWarnsOnceAndTheLevelEndsFiveSecondsLater) {
    form(0).transform().setPosition({1015.f, 62.f, 1025.f}); // over the basin
    play("[]", 1.0);
    ASSERT_LT(form(0).transform().position().y, 60.f);
    EXPECT_TRUE(object("Canvas/RobotWarning").activeSelf());
    // The warning was up within the first second, so the level must end by 6.0 s. It still runs at
    // 4.5 s and has ended once at 6.0 s.
    play("[]", 3.5);
    EXPECT_EQ(gameOvers(), 0u);
    play("[]", 1.5);
    EXPECT_EQ(gameOvers(), 1u) << "one warning for one fall";
}

TEST_F(HeroScenarioTest, EveryLevelsCountdownRunsFromItsOwnLength) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        // Loads the scene here and not through SetUp(), which would put the level back to 0.
        world.settings().setInt("CurrLevel", level);
        world.scenes().loadNow(1);
        world.tick(step);
        play("[]", 2.0);
        GameManager& manager = *GameManager::instance;
        // After 60 ticks a level of length T should have T - 2 seconds left. The margin of 0.1 s
        // is about three ticks, which covers the extra tick made after loading.
        EXPECT_NEAR(manager.secondsLeft(), manager.TimerValues.at(level) - 2.f, 0.1f);
        EXPECT_GT(manager.TimerValues.at(level), 300.f) << "long enough to play the level";
    }
}

} // namespace

namespace {

TEST_F(HeroScenarioTest, AFingerOnTheOnScreenStickWalksThePersonAndLiftingItStops) {
    GameObject& person = form(0);
    const Vec3 start = person.transform().position();
    // The finger lands in the middle, moves 90 units up at frame 2 and lifts at frame 45, which is
    // 1.5 s in. The last 0.5 s of the run therefore has no finger down.
    play(R"([
      {"frame": 0, "touch": "down", "finger": 1, "widget": "TouchPanel", "at": [0, 0]},
      {"frame": 2, "touch": "move", "finger": 1, "widget": "TouchPanel", "at": [0, 90]},
      {"frame": 45, "touch": "up", "finger": 1, "widget": "TouchPanel", "at": [0, 90]}
    ])",
         2.0);
    const Vec3 walked = person.transform().position();
    EXPECT_GT(glm::distance(Vec3(walked.x, 0, walked.z), Vec3(start.x, 0, start.z)), 3.f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.f);
    // Another second lets the person come to rest before the position is taken, so slowing down is
    // not measured as drift.
    play("[]", 1.0);
    const Vec3 rest = person.transform().position();
    play("[]", 1.0);
    EXPECT_LT(glm::distance(person.transform().position(), rest), 0.05f) << "it stands once the finger lifts";
}

} // namespace
