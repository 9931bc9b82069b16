/*
 * Checks the changes between person, fish and bee, the checker that reacts to whatever enters it,
 * and the showcase buttons. Most tests build a HeroScene, put a form in play, start the scene,
 * call ChangePlayer and then run it to just before and just after each deadline. A change has a
 * part that happens at once and a part that runs later on a timer, and the tests look at both.
 * Look gathers the visible results, such as layout, panels, camera target and checker state, so
 * that the tests read alike.
 */
#include "camera/PlayerCamera.h"
#include "platform/character/VehicleFollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "player/CharacterSelection.h"
#include "player/HeroScene.h"
#include "player/PlayerChecker.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using hero_scene::HeroScene;

namespace {

// Compares all three coordinates through one distance, with a tolerance of a millimetre.
void expectSamePosition(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, 1e-3f) << what;
}

// The form changes the scene can see: which layout, panels and camera target are in force.
struct Look {
    // A reference, so the scene has to be declared before the Look and outlive it.
    HeroScene& scene;
    // Shown and hidden are not opposites: with one panel on and the other off, both functions
    // return false. A test therefore has to ask for the state it means instead of negating the
    // other.
    bool panelsShown() { return scene.shown("CFPanel") && scene.shown("PlayerControls"); }
    bool panelsHidden() { return !scene.shown("CFPanel") && !scene.shown("PlayerControls"); }
    // The joystick belongs to both layouts; they differ in which of the vehicle buttons and the
    // beam button is on.
    bool vehicleLayout() {
        return scene.shown("Joystick") && scene.shown("VehicleButtons") && !scene.shown("BeamButton");
    }
    bool personLayout() {
        return scene.shown("Joystick") && !scene.shown("VehicleButtons") && scene.shown("BeamButton");
    }
    // Null while the camera has no target, which is what the fish's change expects during its
    // wait.
    GameObject* cameraTarget() { return scene.component<PlayerCamera>("MainCamera").target.get(); }
    // The player camera is in charge and the vehicle camera off.
    bool playerCameraInCharge() {
        return scene.component<PlayerCamera>("MainCamera").enabled() &&
               !scene.component<VehicleFollowCamera>("MainCamera").enabled();
    }
    // Collider and component must both be on, so a half-armed checker counts as not armed.
    bool checkerArmed() {
        return scene.component<BoxCollider>("Checker").enabled() &&
               scene.component<PlayerChecker>("Checker").enabled();
    }
};

// The deadline is at 1.5 s: the checks fall at 1.4 s, 1.55 s and 2.55 s. The fish is moved during
// the wait, so the final x = 105 and z = 203 show that the glide changes the height alone and does
// not return to where the change began.
TEST(PersonToFish, TheFishComesOutAtThePersonsPlaceAndGlidesToDepthKeepingWhereItHasSwumTo) {
    HeroScene scene;
    Look look{scene};
    scene.start();
    // Switched off first, since otherwise finding it on after the change would prove nothing.
    scene.object("UnderwaterSky").setActive(false);
    scene.controller().ChangePlayer(1);
    EXPECT_TRUE(scene.fish().activeSelf());
    EXPECT_FALSE(scene.person().activeSelf());
    EXPECT_FALSE(scene.bee().activeSelf());
    expectSamePosition(scene.fish().transform().position(), {100.f, 61.5f, 200.f}, "at the person's place");
    EXPECT_TRUE(look.vehicleLayout());
    EXPECT_TRUE(look.panelsHidden());

    scene.run(1.2f);
    scene.fish().transform().setPosition({105.f, 61.5f, 203.f}); // it swims on meanwhile
    scene.run(0.2f);
    EXPECT_NEAR(scene.fish().transform().position().y, 61.5f, 1e-3f) << "no glide before 1.5 s";
    EXPECT_TRUE(look.panelsHidden());
    EXPECT_EQ(look.cameraTarget(), nullptr);

    scene.run(0.15f);
    EXPECT_TRUE(look.panelsShown());
    EXPECT_EQ(look.cameraTarget(), &scene.fish()) << "child 3";
    EXPECT_TRUE(look.playerCameraInCharge());
    EXPECT_TRUE(scene.shown("UnderwaterSky"));

    scene.run(1.f);
    expectSamePosition(scene.fish().transform().position(), {105.f, 48.f, 203.f}, "after the glide");
    EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
}

// The swap of forms is immediate, while panels, camera and sky wait for 3 s. The checks fall at
// 2.9 s, 3.05 s and 3.2 s, the last one after the first poll at 3.1 s.
TEST(PersonToBee, TheBeeComesOutAtOnceTheCameraFollowsItAfterThreeSecondsAndThenTheCheckerIsArmed) {
    HeroScene scene;
    Look look{scene};
    scene.start();
    scene.controller().ChangePlayer(2);
    EXPECT_EQ(scene.beeState(), "Bee");
    EXPECT_TRUE(scene.bee().activeSelf());
    EXPECT_FALSE(scene.person().activeSelf());
    EXPECT_FALSE(scene.fish().activeSelf());
    EXPECT_TRUE(look.vehicleLayout());
    EXPECT_TRUE(look.panelsHidden());

    scene.run(2.9f);
    EXPECT_TRUE(look.panelsHidden());
    EXPECT_TRUE(scene.shown("UnderwaterSky"));
    scene.run(0.15f);
    EXPECT_TRUE(look.panelsShown());
    EXPECT_EQ(look.cameraTarget(), &scene.bee()) << "child 2";
    EXPECT_TRUE(look.playerCameraInCharge());
    EXPECT_FALSE(scene.shown("UnderwaterSky"));
    EXPECT_FALSE(look.checkerArmed()) << "the first poll is 0.1 s later";
    scene.run(0.15f);
    EXPECT_TRUE(look.checkerArmed());
    EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
}

// The bee takes over the hero's height, here exactly 55. After 4 s, about one second into the
// polling, the checker must still be off. Raising the bee by 0.01 then arms it within 0.15 s, so
// the polling has gone on and the comparison is strict.
TEST(TurnOnPlayerChecker, ArmsTheCheckerOnlyOnceTheBeeIsStrictlyAboveFiftyFive) {
    HeroScene scene;
    Look look{scene};
    scene.object("Hero").transform().setPosition({100.f, 55.f, 200.f});
    scene.start();
    scene.controller().ChangePlayer(2);
    scene.run(4.f);
    EXPECT_FALSE(look.checkerArmed()) << "exactly 55 polls on";
    scene.bee().transform().setPosition({100.f, 55.01f, 200.f});
    scene.run(0.15f);
    EXPECT_TRUE(look.checkerArmed());
}

// Unlike the two changes above, this one keeps the old form in play during its wait; the swap
// comes after 1 s, checked at 0.95 s and 1.05 s.
TEST(CarToPerson, StopsTheFishAtOnceAndBringsThePersonBackOneSecondLaterLeavingPanelsGunsAndSkyAlone) {
    HeroScene scene;
    Look look{scene};
    scene.putInPlay(scene.fish());
    scene.start();
    // One panel is turned off and the other left on, so a change that showed or hid both would be
    // caught either way.
    scene.object("CFPanel").setActive(false);
    scene.object("UnderwaterSky").setActive(false);
    RigidBody& body = scene.component<RigidBody>("Hero/Fish");
    body.setVelocity({3.f, 0.f, 1.f});
    scene.controller().ChangePlayer(0);
    expectSamePosition(body.velocity(), Vec3(0.f), "velocity");
    EXPECT_EQ(scene.fishState(), "fish animation 0");
    EXPECT_TRUE(scene.component<Animator>("Hero/Fish").getBool("person")) << "the trigger is set";
    EXPECT_TRUE(look.personLayout());

    // The position is compared after the wait as well, because a velocity that is zero at the call
    // could still be overwritten by later frames.
    const Vec3 stoppedAt = scene.fish().transform().position();
    scene.run(0.95f);
    EXPECT_TRUE(scene.fish().activeSelf()) << "the fish stays in play for the wait";
    EXPECT_FALSE(scene.person().activeSelf());
    expectSamePosition(scene.fish().transform().position(), stoppedAt, "the stopped fish");
    scene.run(0.1f);
    EXPECT_TRUE(scene.person().activeSelf());
    EXPECT_FALSE(scene.fish().activeSelf());
    EXPECT_FALSE(scene.bee().activeSelf());
    EXPECT_EQ(look.cameraTarget(), &scene.person()) << "child 0";
    EXPECT_TRUE(look.playerCameraInCharge());
    EXPECT_FALSE(scene.shown("CFPanel")) << "the panels are not touched";
    EXPECT_TRUE(scene.shown("PlayerControls"));
    EXPECT_FALSE(scene.shown("UnderwaterSky"));
    EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
}

// Also a wait of 1 s, but with the panels hidden meanwhile and shown again at the end.
TEST(BeeToPerson, HidesThePanelsForOneSecondThenThePersonTakesOverWhereTheBeeWas) {
    HeroScene scene;
    Look look{scene};
    scene.putInPlay(scene.bee());
    scene.start();
    scene.object("UnderwaterSky").setActive(false);
    // Moved away from its starting place so that the person's final position can only have come
    // from the bee.
    scene.bee().transform().setPosition({120.f, 70.f, 210.f});
    scene.controller().ChangePlayer(0);
    EXPECT_EQ(scene.beeState(), "BeeToPerson");
    EXPECT_TRUE(look.personLayout());
    EXPECT_TRUE(look.panelsHidden());
    scene.run(0.95f);
    EXPECT_TRUE(scene.bee().activeSelf());
    EXPECT_TRUE(look.panelsHidden());
    scene.run(0.1f);
    EXPECT_TRUE(look.panelsShown());
    EXPECT_TRUE(scene.person().activeSelf());
    EXPECT_FALSE(scene.bee().activeSelf());
    expectSamePosition(scene.person().transform().position(), {120.f, 70.f, 210.f}, "the person");
    EXPECT_EQ(look.cameraTarget(), &scene.person());
    EXPECT_FALSE(scene.shown("UnderwaterSky")) << "the sky switch is not touched";
}

// The guns are children of the person, so their active flags can be set and read even while
// another form is in play. Code 0 asks for the person, 1 for the fish and 2 for the bee.
TEST(FormChanges, OnlyTheBeeHidesTheBeamGunsAndOnlyTheReturnFromItShowsThem) {
    struct Case {
        const char* inPlay;
        int code;
        bool gunsBefore;
        bool gunsAfter;
    };
    // A change that must leave the guns alone is run from both starting states, since one run
    // could not tell "untouched" from "set to the same value". The two bee changes start from the
    // opposite of what they should leave behind.
    const Case cases[] = {
        {"ThirdPersonController", 1, true, true},
        {"ThirdPersonController", 1, false, false}, // PersonToFish
        {"Fish", 0, true, true},
        {"Fish", 0, false, false},                 // CarToPerson
        {"ThirdPersonController", 2, true, false}, // PersonToBee
        {"Bee", 0, false, true},                   // BeeToPerson
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inPlay) + " code " + std::to_string(c.code));
        HeroScene scene;
        scene.putInPlay(scene.object(std::string("Hero/") + c.inPlay));
        scene.start();
        for (const char* gun :
             {"Hero/ThirdPersonController/BeamGunLeft", "Hero/ThirdPersonController/BeamGunRight"})
            scene.object(gun).setActive(c.gunsBefore);
        scene.controller().ChangePlayer(c.code);
        // Longer than the longest wait, the 3 s of the bee's change, so the delayed part of every
        // case has run.
        scene.run(3.5f);
        for (const char* gun :
             {"Hero/ThirdPersonController/BeamGunLeft", "Hero/ThirdPersonController/BeamGunRight"})
            EXPECT_EQ(scene.shown(gun), c.gunsAfter) << gun;
    }
}

// The two changes overlap, and times count from the first call. At 1 s the person is chosen, at 2
// s the person comes out, and at 3 s the bee's second half still runs and sets camera and panels.
// Its poll at 3.1 s then arms the checker. Starting a new change does not cancel the routine
// already under way.
TEST(FormChanges, ThePersonChosenDuringTheBeesChangeComesOutButTheBeesSecondHalfStillRuns) {
    HeroScene scene;
    Look look{scene};
    scene.start();
    scene.controller().ChangePlayer(2);
    scene.run(1.f);
    scene.controller().ChangePlayer(0); // the bee is out: BeeToPerson
    scene.run(1.05f);
    EXPECT_TRUE(scene.person().activeSelf());
    EXPECT_EQ(look.cameraTarget(), &scene.person());
    scene.run(1.f);
    EXPECT_TRUE(scene.person().activeSelf());
    EXPECT_EQ(look.cameraTarget(), &scene.bee()) << "PersonToBee ends by pointing the camera at the bee";
    EXPECT_TRUE(look.panelsShown());
    scene.run(0.15f);
    EXPECT_TRUE(look.checkerArmed()) << "the bee's slot follows the person, above 55";
}

// --- PlayerChecker ---

TEST(PlayerChecker, PublishesItselfEvenWhenTheSceneLeavesItDisarmed) {
    // start() is not called here: building the scene alone has to be enough for the instance to be
    // set.
    HeroScene scene;
    EXPECT_EQ(PlayerChecker::instance.get(), &scene.component<PlayerChecker>("Checker"));
}

// The tag of whatever enters decides whether the checker reacts at all, and the form in play
// decides how: the bee loses its hold on the air after 2 s, person and fish end the level at once.
TEST(PlayerChecker, TheBeeEnteringIsHeldUpTwoSecondsLaterAndAnyOtherFormEndsTheLevel) {
    enum class Outcome { HeldUp, GameOver, Ignored };
    struct Case {
        const char* tag;
        const char* inPlay;
        bool armed;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Player", "Bee", true, Outcome::HeldUp},
        {"Player", "ThirdPersonController", true, Outcome::GameOver},
        {"Player", "Fish", true, Outcome::GameOver},
        {"Enemy", "Bee", true, Outcome::Ignored},
        {"Enemy", "ThirdPersonController", true, Outcome::Ignored},
        {"Player", "ThirdPersonController", false, Outcome::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " tag, " + c.inPlay + (c.armed ? ", armed" : ", disarmed"));
        HeroScene scene;
        // Added before the scene starts. Its gravity flag is on to begin with, so being held up
        // shows as the flag going off.
        RigidBody& beeBody = scene.bee().addComponent<RigidBody>();
        beeBody.isKinematic = true; // keeps the bee where it is; only the gravity flag is looked at
        scene.putInPlay(scene.object(std::string("Hero/") + c.inPlay));
        scene.start();
        scene.component<BoxCollider>("Checker").setEnabled(c.armed);
        scene.component<PlayerChecker>("Checker").setEnabled(c.armed);
        GameObject& intruder = scene.object("Intruder");
        intruder.setTag(c.tag);
        // Cleared after the setup so that the counts below include only what the entry itself
        // logs.
        scene.log.clear();
        // The entry is produced by switching the object on, not by moving it in, so tag and armed
        // state have to be set before this line.
        intruder.setActive(true);
        scene.run(0.1f);
        EXPECT_EQ(scene.log.count("Intruder"), c.outcome == Outcome::HeldUp ? 1u : 0u);
        EXPECT_EQ(scene.log.count("gameover"), c.outcome == Outcome::GameOver ? 1u : 0u);
        EXPECT_EQ(scene.gameOvers(), c.outcome == Outcome::GameOver ? 1u : 0u);
        // 1.9 s after the entry, and 2.2 s after the next run, on either side of the 2 s.
        scene.run(1.8f);
        EXPECT_TRUE(beeBody.useGravity) << "not before 2 s";
        scene.run(0.3f);
        EXPECT_EQ(beeBody.useGravity, c.outcome != Outcome::HeldUp);
        // The game over case has had its count checked above; for the other outcomes this makes
        // sure that none arrives late.
        if (c.outcome != Outcome::GameOver) {
            EXPECT_EQ(scene.gameOvers(), 0u);
        }
        EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
    }
}

// --- CharacterSelection ---

TEST(CharacterSelection, EachShowcaseButtonPlaysOneChangeOnTheModelAndNothingElse) {
    // Uses a plain world instead of HeroScene, because the showcase needs no more than an Animator
    // and the buttons' component.
    testing_support::TempDir dir;
    World world;
    LogCapture log;
    testing_support::loadSceneText(world, R"({"objects": [
      {"id": 1, "name": "Robot", "position": [1, 2, 3], "components": [{"type": "Animator", "controller": {
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "PersonToCar", "length": 1},
                   {"name": "CarToPerson", "length": 1}, {"name": "Bee", "length": 1}, {"name": "Person", "length": 1}]}}]},
      {"id": 2, "name": "Buttons", "components": [{"type": "CharacterSelection", "Robot": "#1:Animator"}]}
    ]})",
                                   dir);
    world.tick(0.05f);
    Animator& robot = *world.find("Robot")->getComponent<Animator>();
    // Each pair holds the message and the state it must lead to. They differ for the bee:
    // PersonToBee plays "Bee" and BeeToPerson plays "Person".
    const std::pair<const char*, const char*> buttons[] = {{"PersonToCar", "PersonToCar"},
                                                           {"CarToPerson", "CarToPerson"},
                                                           {"PersonToBee", "Bee"},
                                                           {"BeeToPerson", "Person"}};
    for (const auto& [button, state] : buttons) {
        // Handlers are found by their name as text, so renaming one would still compile and only
        // fail when run. The state is read before the next tick, so the change has to take effect
        // within the call.
        world.find("Buttons")->sendMessage(button); // as the scene's buttons call it
        EXPECT_EQ(robot.currentStateName(), state) << button;
        world.tick(0.05f);
    }
    // Compared exactly, without a tolerance: the buttons play animations and must not write the
    // position at all.
    EXPECT_EQ(world.find("Robot")->transform().position(), Vec3(1.f, 2.f, 3.f));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

} // namespace
