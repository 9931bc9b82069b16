/*
 * Checks the menu's demonstration hero at two scales. The first fixture loads a tiny scene written
 * as JSON and steps it one physics step a frame, so that delays, pushes and sweep steps asked for
 * through ChangePlayer can be pinned to within a few frames. The second loads the real menu scene
 * and clicks its form buttons, to see that the same pushes come to rest on the pier. Both give
 * each test a fresh world, wait by running frames, and read the outcome back by object path from
 * active flags, places, velocities and animation states.
 */
#include "player/MainMenuPlayer.h"

#include "platform/animation/Animator.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::FloatEq;

namespace {

constexpr float frame = 0.02f; // one physics step a frame

// The menu's demonstration hero on a pier: the person in play, the fish (a heavy floating body) and
// the bee idle, the aiming object, the control panel, and one enemy for the list.
const char* menuScene = R"({"objects": [
  {"id": 1, "name": "MenuHero", "components": [{"type": "MainMenuPlayer", "player": ["#2", "#3", "#4"],
     "raycaster": "#5", "CarAnim": "#3:Animator", "Bee": "#4:Animator", "PlayerControls": "#6"}],
   "children": [
     {"id": 2, "name": "Person", "position": [1, 62, 1], "rotation": [0, 30, 0]},
     {"id": 3, "name": "Fish", "active": false, "components": [
        {"type": "RigidBody", "useGravity": false, "mass": 1000},
        {"type": "Animator", "controller": {
           "states": [{"name": "Swim", "loop": true}, {"name": "fish animation 0"}, {"name": "Morph"}],
           "parameters": [{"name": "person", "type": "trigger"}],
           "transitions": [{"from": "fish animation 0", "to": "Morph", "conditions": ["person"]}],
           "defaultState": "Swim"}}]},
     {"id": 4, "name": "Bee", "active": false, "components": [{"type": "Animator", "controller": {
        "states": [{"name": "Fly", "loop": true}, {"name": "Bee"}, {"name": "BeeToPerson"}],
        "defaultState": "Fly"}}]},
     {"id": 5, "name": "Aim", "active": false}]},
  {"id": 6, "name": "Controls"},
  {"id": 7, "name": "Soldier", "tag": "Enemy"}
]})";

// Runs the hero in the small JSON scene. Tests begin one frame after loading, so the first update
// has already happened and the person is the form in play.
class MainMenuPlayerTest : public ::testing::Test {
protected:
    // The layer set-up is static and would carry over from an earlier test, so it is reset before
    // the load. The closing frame lets the hero publish itself, list the enemies and make its
    // first update.
    void SetUp() override {
        Physics::resetLayers();
        loadSceneText(world, menuScene, dir);
        hero = object("MenuHero").getComponent<MainMenuPlayer>();
        frames(1);
    }
    void frames(int count) { runFrames(world, count, frame); }
    // Rounds to the nearest frame because a quotient such as 0.98 / 0.02 may land just under 49,
    // and cutting it off would lose a frame that the timing tests count on.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / frame))); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    // Which of person, fish and bee have their own flag on.
    std::vector<bool> slots() {
        return {object("MenuHero/Person").activeSelf(), object("MenuHero/Fish").activeSelf(),
                object("MenuHero/Bee").activeSelf()};
    }
    // Dereferences without a check, so the fish in the scene text has to keep its RigidBody; the
    // two state readers below need the Animators in the same way.
    RigidBody& fishBody() { return *object("MenuHero/Fish").getComponent<RigidBody>(); }
    std::string fishState() { return object("MenuHero/Fish").getComponent<Animator>()->currentStateName(); }
    std::string beeState() { return object("MenuHero/Bee").getComponent<Animator>()->currentStateName(); }
    bool controlsShown() { return object("Controls").activeSelf(); }

    // Members are destroyed in reverse order, so the directory outlives the world that was loaded
    // from it.
    TempDir dir;
    World world;
    LogCapture log;
    // Borrowed from the world, which owns the component.
    MainMenuPlayer* hero = nullptr;
};

// The fish and the bee have no place or rotation in the scene text, and the aiming object starts
// inactive. The person's place (1, 62, 1), the yaw of 30 and the switched-on aim two units higher
// can therefore only come from the hero's first update.
TEST_F(MainMenuPlayerTest, PublishesItselfCollectsTheEnemiesAndKeepsTheIdleFormsAtThePersonsPlace) {
    EXPECT_EQ(MainMenuPlayer::instance.get(), hero);
    ASSERT_EQ(hero->enemies.size(), 1u);
    EXPECT_EQ(hero->enemies[0]->name(), "Soldier");
    for (const char* idle : {"MenuHero/Fish", "MenuHero/Bee"}) {
        EXPECT_EQ(object(idle).transform().position(), Vec3(1.f, 62.f, 1.f)) << idle;
        EXPECT_NEAR(object(idle).transform().eulerAngles().y, 30.f, 1e-3f) << idle;
    }
    EXPECT_TRUE(object("MenuHero/Aim").activeSelf());
    EXPECT_EQ(object("MenuHero/Aim").transform().position(), Vec3(1.f, 64.f, 1.f));

    // A step later the idle forms have caught up with a moved person.
    object("MenuHero/Person").transform().setPosition({5.f, 62.f, 5.f});
    // Eight frames, enough for the next periodic update to come round; updates are rarer than
    // frames.
    seconds(0.16f);
    EXPECT_EQ(object("MenuHero/Fish").transform().position(), Vec3(5.f, 62.f, 5.f));
    EXPECT_EQ(object("MenuHero/Aim").transform().position(), Vec3(5.f, 64.f, 5.f));
    EXPECT_TRUE(log.errors().empty());
}

// Several frames pass between updates, so a value is recorded only when it differs from the last
// one. Neighbouring steps of the sweep differ, so none is lost by this.
TEST_F(MainMenuPlayerTest, TheAimSweepsToOneSideBackAndToTheOtherOneStepEveryUpdate) {
    std::vector<float> sweep{hero->UpDownValue};
    for (int i = 0; i < 40; ++i) {
        frames(1);
        if (hero->UpDownValue != sweep.back()) sweep.push_back(hero->UpDownValue);
        // The person's yaw is 30, so what remains is the sweep. The remainder compares modulo 360,
        // which lets a yaw count as equal whichever turn it is reported in.
        const float offset = object("MenuHero/Aim").transform().eulerAngles().y - 30.f;
        EXPECT_NEAR(std::remainder(offset - hero->UpDownValue, 360.f), 0.f, 1e-3f);
    }
    // 700 degrees a second over frames of 0.02 s is 14 a step.
    ASSERT_GE(sweep.size(), 6u);
    // Forty frames may yield more than six values, and only the first six are compared.
    sweep.resize(6);
    EXPECT_THAT(sweep, ElementsAre(FloatEq(14.f), FloatEq(0.f), FloatEq(-14.f), FloatEq(0.f), FloatEq(14.f),
                                   FloatEq(0.f)));
}

// Presses at 0 s and 0.5 s are due to push at 1.5 s and 2.0 s. The checks fall at 1.48 s (still),
// 1.54 s (first push), 1.98 s (unchanged) and 2.04 s (second push). The second press neither
// cancels nor restarts the first timer, and the controls return with the first push.
TEST_F(MainMenuPlayerTest, PersonToFishPushesTheFishDownOnce1Point5SecondsAfterEachPress) {
    hero->ChangePlayer(1);
    EXPECT_EQ(slots(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(controlsShown());
    seconds(0.5f);
    hero->ChangePlayer(1); // the button again
    // 900000 N for one step of 0.02 s on 1000 kg: 18 m/s straight down.
    seconds(0.98f);
    EXPECT_FLOAT_EQ(fishBody().velocity().y, 0.f);
    EXPECT_FALSE(controlsShown());
    seconds(0.06f);
    EXPECT_NEAR(fishBody().velocity().y, -18.f, 1e-2f);
    EXPECT_NEAR(fishBody().velocity().x, 0.f, 1e-4f);
    EXPECT_TRUE(controlsShown());
    // The body has no gravity, so a speed still at 18 m/s after 0.44 s shows that the force lasted
    // one step only.
    seconds(0.44f);
    EXPECT_NEAR(fishBody().velocity().y, -18.f, 1e-2f);
    seconds(0.06f);
    EXPECT_NEAR(fishBody().velocity().y, -36.f, 1e-2f) << "the second press pushes again";
    EXPECT_EQ(slots(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(log.errors().empty());
}

// The bee needs no delay, unlike the fish's push. The 3.2 s wait makes sure that nothing scheduled
// undoes the switch or hides the controls later.
TEST_F(MainMenuPlayerTest, PersonToBeeSwitchesAtOnceAndLeavesTheControlsAlone) {
    hero->ChangePlayer(2);
    EXPECT_EQ(beeState(), "Bee");
    EXPECT_EQ(slots(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(controlsShown());
    seconds(3.2f);
    EXPECT_EQ(slots(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MainMenuPlayerTest, BackFromTheFishStopsItsBodyAtOnceAndBringsThePersonASecondLater) {
    hero->ChangePlayer(1);
    // Runs past the push at 1.5 s, so that there is a speed to stop; the assertion below confirms
    // it before the return is tested.
    seconds(1.6f);
    ASSERT_LT(fishBody().velocity().y, -1.f);
    hero->ChangePlayer(0);
    EXPECT_EQ(fishBody().velocity(), Vec3(0.f));
    EXPECT_EQ(fishState(), "fish animation 0");
    // The animator takes the transition during a frame. The scene text leads to "Morph" only from
    // "fish animation 0" and only on the trigger, so arriving there proves both were set.
    frames(1);
    EXPECT_EQ(fishState(), "Morph") << "the trigger \"person\" was set";
    EXPECT_EQ(fishBody().velocity(), Vec3(0.f));
    // With the frame above this makes 0.92 s, still short of the second; the next 0.1 s reaches
    // 1.02 s and the person is back.
    seconds(0.9f);
    EXPECT_EQ(slots(), (std::vector<bool>{false, true, false}));
    seconds(0.1f);
    EXPECT_EQ(slots(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(log.errors().empty());
}

struct ReturnCase {
    const char* name;
    int formBefore; // the code chosen before returning, or -1 for none
    bool fromTheBee;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the fixture to the table of cases, so each case starts from a newly loaded scene with the
// person out.
class MainMenuReturnTest : public MainMenuPlayerTest, public ::testing::WithParamInterface<ReturnCase> {};

// Code 0 takes the fish's way back from the person too, not just from the fish; the bee's way is
// kept for when the bee is the form in play.
TEST_P(MainMenuReturnTest, CodeZeroRunsBeeToPersonOnlyWhileTheBeeIsOut) {
    if (GetParam().formBefore >= 0) {
        hero->ChangePlayer(GetParam().formBefore);
        // Long enough for the fish's push at 1.5 s to be over, so the return starts from a settled
        // form.
        seconds(3.2f);
    }
    // Compared with the state just before the call, since the test only claims that the return
    // leaves the bee's animator alone.
    const std::string beeBefore = beeState();
    hero->ChangePlayer(0);
    if (GetParam().fromTheBee) {
        EXPECT_EQ(beeState(), "BeeToPerson");
        EXPECT_NE(fishState(), "fish animation 0");
    } else {
        EXPECT_EQ(fishState(), "fish animation 0");
        EXPECT_EQ(beeState(), beeBefore);
    }
    seconds(1.02f);
    EXPECT_EQ(slots(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(log.errors().empty());
}

// The generator builds the test names from these strings, and GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(MainMenuPlayer, MainMenuReturnTest,
                         ::testing::Values(ReturnCase{"FromTheBee", 2, true},
                                           ReturnCase{"FromTheFish", 1, false},
                                           ReturnCase{"FromThePerson", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries the first code past the forms, a negative one and a large one. The wait after each would
// expose a delayed change as well as an immediate one.
TEST_F(MainMenuPlayerTest, OtherCodesChangeNothing) {
    for (int code : {3, -1, 42}) {
        hero->ChangePlayer(code);
        seconds(3.2f);
        EXPECT_EQ(slots(), (std::vector<bool>{true, false, false})) << code;
        EXPECT_EQ(beeState(), "Fly");
        EXPECT_EQ(fishState(), "Swim");
    }
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MainMenuPlayerTest, WhileTheBeeIsOutTheIdleFormsTakeItsPlaceButNotItsHeading) {
    hero->ChangePlayer(2);
    GameObject& bee = object("MenuHero/Bee");
    // Moved after the switch, so the idle forms can only get this place from a later update. Their
    // yaw of 30 dates from the person's turn, and the bee's 120 must not replace it.
    bee.transform().setPosition({-4.f, 70.f, 2.f});
    bee.transform().setEulerAngles({0.f, 120.f, 0.f});
    seconds(0.16f);
    for (const char* idle : {"MenuHero/Person", "MenuHero/Fish"}) {
        EXPECT_EQ(object(idle).transform().position(), Vec3(-4.f, 70.f, 2.f)) << idle;
        EXPECT_NEAR(object(idle).transform().eulerAngles().y, 30.f, 1e-3f) << idle;
    }
    EXPECT_EQ(object("MenuHero/Aim").transform().position(), Vec3(-4.f, 72.f, 2.f));
}

} // namespace

#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"

namespace {

// The demonstration on the shipped menu scene, pressed through its form buttons.
class MenuDemonstrationTest : public ::testing::Test {
protected:
    // The setting and the data root have to be in place before the scene loads, as the first tick
    // already runs the menu.
    void SetUp() override {
        world.settings().setInt("FirstTime", 100); // no help pages stopping the time
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow("Main Menu");
        world.tick(1.f / 30.f);
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on and reports its own
    // failures after it.
    void press(const std::string& button) {
        ASSERT_TRUE(
            world.system<UiSystem>().click(objectAt(world, "Canvas/MainPanel/FormButtons/" + button)));
    }
    // Cuts off instead of rounding, which loses nothing for the half-second lengths used here: 3.5
    // s is 105 frames.
    void wait(float seconds) { runFrames(world, static_cast<int>(seconds * 30.f), 1.f / 30.f); }
    GameObject& form(const std::string& name) { return objectAt(world, "DemoCharacter/" + name); }
    // Takes the pier for a box of unit height centred on its position, under a parent without
    // scale: a centre at 10 with a scale of 4 would give a top at 12.
    float pierTop() {
        GameObject& pier = objectAt(world, "Pier");
        return pier.transform().position().y + pier.transform().localScale().y / 2.f;
    }

    World world;
    LogCapture log;
};

// Contact heights depend on the shipped geometry, so the test uses bounds instead of exact values:
// above the pier's top, and no higher than where the person first stood.
TEST_F(MenuDemonstrationTest, TheFishLandsOnThePierAndThePersonComesBackStandingThere) {
    const float standing = form("Person").transform().position().y;
    press("FishButton");
    // The push comes 1.5 s after the press, which leaves 2.5 s for the fish to fall and settle.
    wait(4.f);
    ASSERT_TRUE(form("Fish").activeSelf());
    const float fishY = form("Fish").transform().position().y;
    EXPECT_GT(fishY, pierTop()) << "the push does not send it through the pier and the sea floor";
    EXPECT_LT(fishY, standing + 0.1f) << "but it does push it down";
    EXPECT_NEAR(form("Fish").getComponent<RigidBody>()->velocity().y, 0.f, 0.05f) << "at rest";
    press("FishButton"); // a second push
    wait(3.f);
    EXPECT_GT(form("Fish").transform().position().y, pierTop());
    press("PersonButton");
    wait(1.5f);
    ASSERT_TRUE(form("Person").activeSelf());
    EXPECT_GT(form("Person").transform().position().y, pierTop() - 0.5f);
    press("BeeButton");
    wait(3.5f);
    EXPECT_TRUE(form("Bee").activeSelf());
    EXPECT_GT(form("Bee").transform().position().y, pierTop());
    press("PersonButton");
    wait(1.5f);
    EXPECT_TRUE(form("Person").activeSelf());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

} // namespace
