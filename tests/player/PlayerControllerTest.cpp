/*
 * Checks how PlayerController picks, moves and changes the hero's forms, and how its warnings end
 * a level. A test builds a HeroScene, puts a form in play by its active flags, and calls start()
 * where the work of the first frame matters. It then drives the controller through world ticks,
 * direct calls or a released slider value, and reads back transforms, animation states, shown
 * objects and the log. Tables of cases mostly build a new scene for each row, so that no timer or
 * log entry passes from one row to the next. The last test loads scenes from JSON text into a bare
 * World instead.
 */
#include "player/PlayerController.h"

#include "enemies/EnemyContoller.h"
#include "platform/core/Math.h"
#include "platform/scene/SceneError.h"
#include "player/FishController.h"
#include "player/HeroScene.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iomanip>
#include <ostream>
#include <vector>

using namespace engine;
using hero_scene::HeroScene;

namespace {

// `actual - expected` in degrees, in -180..180.
float signedOffset(float actual, float expected) {
    // std::fmod keeps the sign of its first argument, so d lies strictly between -360 and 360 and
    // one correction is enough. For actual 10 and expected 350, d is -340 and becomes 20.
    float d = std::fmod(actual - expected, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}
// Measures the gap the short way round, so that yaws on either side of the 0/360 seam compare as
// close: 359.9995 against 0 gives 0.0005, not almost 360.
float angleOff(float actual, float expected) {
    return std::abs(signedOffset(actual, expected));
}

// One distance covers all three axes at once. The label tells the checks apart, as a test may call
// this for several objects.
void expectSamePosition(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, 1e-3f) << what;
}

// --- ActiveGameObject ---

TEST(PlayerControllerActiveForm, TheLastSlotWithItsOwnFlagSetWinsAndSlotZeroStandsInForNone) {
    HeroScene scene;
    // A fourth slot shows that the search follows the length of the player list and is not tied to
    // the three usual forms.
    GameObject& spare = scene.world.createObject("Spare", &scene.object("Hero"));
    scene.controller().player.emplace_back(spare);
    GameObject* slots[] = {&scene.person(), &scene.fish(), &scene.bee(), &spare};
    struct Case {
        std::vector<bool> active; // person, fish, bee, spare
        int expected;
    };
    // A later slot beats an earlier one: with fish (1) and bee (2) both on, the answer is 2. No
    // slot on and only the person on both give 0, so a caller can't tell these two apart from the
    // result alone.
    const Case cases[] = {
        {{false, false, false, false}, 0}, {{true, false, false, false}, 0}, {{false, true, false, false}, 1},
        {{true, false, true, false}, 2},   {{false, true, true, false}, 2},  {{false, false, false, true}, 3},
        {{true, true, true, true}, 3},
    };
    for (const Case& c : cases) {
        // The rows share one scene, so each row writes all four flags; a flag left on by the row
        // before could otherwise win.
        for (size_t i = 0; i < 4; ++i)
            slots[i]->setActive(c.active[i]);
        EXPECT_EQ(scene.controller().ActiveGameObject().get(), slots[c.expected])
            << "case with slot " << c.expected << " expected";
    }

    // Only the slot's own flag counts, not its parents'.
    GameObject& hidden = scene.world.createObject("Hidden");
    hidden.setActive(false);
    spare.setParent(&hidden);
    for (size_t i = 0; i < 4; ++i)
        slots[i]->setActive(i == 3);
    // Confirms the set-up before the real check: the slot is off in the hierarchy although its own
    // flag is on.
    EXPECT_FALSE(spare.activeInHierarchy());
    EXPECT_EQ(scene.controller().ActiveGameObject().get(), &spare);
}

// --- UpdateModified ---

// Frames of 0.15 s: one call of UpdateModified each, with a sweep step of 700 * 0.15 = 105 degrees.
constexpr float period = 0.15f;
constexpr float sweepStep = 700.f * period;

// Each form takes its turn as the source. The source alone gets yaw 75 while the others start at
// 10, so the yaw after the tick shows whether the heading was copied. Positions are copied from
// all three forms.
TEST(PlayerControllerUpdate, TheIdleFormsTakeThePlaceOfTheFormInPlayAndOnlyTheBeeKeepsItsHeadingToItself) {
    struct Case {
        const char* form;
        bool rotationCopied;
    };
    for (const Case c : {Case{"ThirdPersonController", true}, Case{"Fish", true}, Case{"Bee", false}}) {
        SCOPED_TRACE(c.form);
        HeroScene scene;
        GameObject& source = scene.object(std::string("Hero/") + c.form);
        scene.putInPlay(source);
        // Switched off before the tick, so that finding it on afterwards proves that the tick did
        // it.
        scene.aim().setActive(false);
        // This loop also turns the source to 10, so the source's own position and yaw have to be
        // set after it.
        for (GameObject* form : {&scene.person(), &scene.fish(), &scene.bee()})
            form->transform().setEulerAngles({0.f, 10.f, 0.f});
        source.transform().setPosition({130.f, 62.f, 215.f});
        source.transform().setEulerAngles({0.f, 75.f, 0.f});
        scene.world.tick(period);

        for (GameObject* form : {&scene.person(), &scene.fish(), &scene.bee()}) {
            expectSamePosition(form->transform().position(), {130.f, 62.f, 215.f}, form->name().c_str());
            // With the bee as source, the bee itself must still read 75 while the person and the
            // fish stay at 10.
            const float expectedYaw = form == &source || c.rotationCopied ? 75.f : 10.f;
            EXPECT_LT(angleOff(form->transform().eulerAngles().y, expectedYaw), 1e-3f) << form->name();
        }
        PlayerController& controller = scene.controller();
        expectSamePosition(controller.PlayerPos, {130.f, 62.f, 215.f}, "PlayerPos");
        EXPECT_TRUE(scene.aim().activeSelf()) << "the aiming object is switched on with a form in play";
        // The aim hangs 2 units above the form: 62 + 2 = 64.
        expectSamePosition(scene.aim().transform().position(), {130.f, 64.f, 215.f}, "aim");
        // 75 + 105 is 180, which may be read back as 180 or -180; angleOff accepts both.
        EXPECT_LT(angleOff(scene.aim().transform().eulerAngles().y, 75.f + sweepStep), 1e-3f);
    }
}

// With a heading of 40 the yaw runs 145, 40, -65, 40, 145, 40. The third may be read back as 295,
// and signedOffset turns 295 - 40 = 255 into -105. Rounding removes what float steps leave behind,
// and a rounded -0 still equals 0.
TEST(PlayerControllerUpdate, TheAimSweepsOneStepEachCallToOneSideBackToTheOtherAndBack) {
    HeroScene scene;
    scene.person().transform().setEulerAngles({0.f, 40.f, 0.f});
    // A pitch other than zero, so that the last check can tell a kept pitch from one that was
    // reset.
    scene.aim().transform().setEulerAngles({5.f, 0.f, 0.f});
    std::vector<float> offsets;
    std::vector<float> stored;
    for (int call = 0; call < 6; ++call) {
        scene.world.tick(period);
        offsets.push_back(std::round(signedOffset(scene.aim().transform().eulerAngles().y, 40.f)));
        stored.push_back(std::round(scene.controller().UpDownValue));
    }
    // The aim's yaw is the heading plus the sweep (wrapped into 0..360).
    const float d = std::round(sweepStep);
    const std::vector<float> expected{d, 0.f, -d, 0.f, d, 0.f};
    EXPECT_EQ(offsets, expected) << "the aim's yaw is the heading plus the sweep";
    EXPECT_EQ(stored, expected);
    EXPECT_NEAR(scene.aim().transform().eulerAngles().x, 5.f, 1e-3f) << "the aim keeps its own pitch";
}

// ActiveGameObject falls back to slot zero here, so the aim still turns around the person's
// heading of 20. Positions are a different matter: neither the fish nor the aim follows the person
// to its new place.
TEST(PlayerControllerUpdate, WithNoFormInPlayNothingIsCopiedAndTheAimSweepsAroundSlotZero) {
    HeroScene scene;
    scene.start();
    scene.person().transform().setEulerAngles({0.f, 20.f, 0.f});
    scene.putInPlay(scene.person());
    scene.person().setActive(false); // as the level's game over leaves it
    scene.fish().transform().setPosition({0.f, 0.f, 0.f});
    scene.person().transform().setPosition({5.f, 5.f, 5.f});
    // Read after the person has been moved and before the ticks. The aim is expected 2 above this
    // stored place, so a tick that took over the person's position would show up in the final
    // check.
    const Vec3 lastPlace = scene.controller().PlayerPos;
    for (int call = 0; call < 3; ++call) {
        scene.world.tick(period);
        const float offset = scene.controller().UpDownValue;
        // Compares with the stored sweep value instead of a fixed sequence, so the check holds
        // from whatever point of the sweep the ticks begin.
        EXPECT_LT(angleOff(scene.aim().transform().eulerAngles().y, 20.f + offset), 1e-3f);
    }
    expectSamePosition(scene.fish().transform().position(), {0.f, 0.f, 0.f}, "fish");
    expectSamePosition(scene.aim().transform().position(), lastPlace + Vec3(0.f, 2.f, 0.f), "aim");
}

// --- ChangePlayer ---

TEST(PlayerControllerChange, ThePersonComesBackFromTheBeeOnlyWhenTheBeeIsOutAndUnknownCodesDoNothing) {
    struct Case {
        const char* inPlay;
        int code;
        const char* beeState;
        const char* fishState;
    };
    // Code 0 plays the bee's animation if the bee is out, and the fish's in the other two rows.
    // Both states are compared in every row, so an animation started on the wrong form is caught
    // too; Fly and Swim are what the forms show when nothing was started.
    const Case cases[] = {
        {"Bee", 0, "BeeToPerson", "Swim"},
        {"Fish", 0, "Fly", "fish animation 0"},
        {"ThirdPersonController", 0, "Fly", "fish animation 0"}, // the person again: CarToPerson
        {"ThirdPersonController", 3, "Fly", "Swim"},
        {"ThirdPersonController", -1, "Fly", "Swim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inPlay) + " code " + std::to_string(c.code));
        HeroScene scene;
        scene.putInPlay(scene.object(std::string("Hero/") + c.inPlay));
        scene.start();
        scene.controller().ChangePlayer(c.code);
        EXPECT_EQ(scene.beeState(), c.beeState);
        EXPECT_EQ(scene.fishState(), c.fishState);
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
    }
}

// No tick lies between a call and its checks, so the flags must change within ChangePlayer itself.
// The second call starts from the fish, which also covers going from one form straight to another.
TEST(PlayerControllerChange, CodesOneAndTwoBringOutTheFishAndTheBeeAtOnce) {
    HeroScene scene;
    scene.start();
    scene.controller().ChangePlayer(1);
    EXPECT_TRUE(scene.fish().activeSelf());
    EXPECT_FALSE(scene.person().activeSelf());
    scene.controller().ChangePlayer(2);
    EXPECT_TRUE(scene.bee().activeSelf());
    EXPECT_FALSE(scene.fish().activeSelf());
}

// --- SliderUnPressed ---

enum class Chosen { Fish, Bee, Person, Nothing };

// One released slider value and the form it must choose.
struct Band {
    float value;
    Chosen chosen;
};

// GoogleTest prints the parameter with this. Nine significant digits tell any two floats apart;
// with the default six, 0.3f and the float just below it would both print as 0.3. The names are
// indexed by the enum's value, so they must keep the order of Chosen.
std::ostream& operator<<(std::ostream& out, const Band& band) {
    const char* names[] = {"fish", "bee", "person", "nothing"};
    return out << std::setprecision(9) << band.value << " chooses " << names[static_cast<int>(band.chosen)];
}

class SliderBandTest : public ::testing::TestWithParam<Band> {};

// A value inside a band moves the slider to the band's own mark: 0 for the fish, 0.5 for the bee,
// 1 for the person. A value outside them, such as 1.5 or -0.25, stays where it was released and
// changes no form.
TEST_P(SliderBandTest, TheReleasedValueChoosesTheFormInDoublePrecisionBands) {
    const Band band = GetParam();
    HeroScene scene;
    scene.start();
    // Clears what start() logged, so that the name looked for below can only come from the
    // release.
    scene.log.clear();
    scene.release(band.value);
    switch (band.chosen) {
    case Chosen::Fish:
        EXPECT_TRUE(scene.fish().activeSelf());
        EXPECT_FALSE(scene.person().activeSelf());
        EXPECT_EQ(scene.slider().value, 0.f);
        // The logged name is that of the form that was out when the slider was released, not of
        // the fish that has just replaced it.
        EXPECT_THAT(scene.log.messages(), ::testing::Contains("ThirdPersonController"))
            << "the form in play is named in the log";
        break;
    case Chosen::Bee:
        EXPECT_TRUE(scene.bee().activeSelf());
        EXPECT_EQ(scene.beeState(), "Bee");
        EXPECT_EQ(scene.slider().value, 0.5f);
        EXPECT_TRUE(scene.shown("UpButton"));
        break;
    case Chosen::Person:
        EXPECT_EQ(scene.slider().value, 1.f);
        // The person was already out, and choosing it again still starts the same animation as
        // code 0 does in ChangePlayer.
        EXPECT_EQ(scene.fishState(), "fish animation 0") << "the return to the person has begun";
        EXPECT_TRUE(scene.person().activeSelf());
        break;
    case Chosen::Nothing:
        EXPECT_EQ(scene.slider().value, band.value);
        EXPECT_TRUE(scene.person().activeSelf());
        EXPECT_FALSE(scene.fish().activeSelf());
        EXPECT_FALSE(scene.bee().activeSelf());
        EXPECT_EQ(scene.fishState(), "Swim");
        EXPECT_FALSE(scene.shown("UpButton"));
        break;
    }
    scene.run(1.5f);
    EXPECT_EQ(scene.gameOvers(), 0u) << "no warning above the water line";
    EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Values, SliderBandTest,
                         ::testing::Values(Band{0.f, Chosen::Fish},
                                           Band{std::nextafter(0.3f, 0.f), Chosen::Fish},    // 0.29999998
                                           Band{0.3f, Chosen::Bee},                          // 0.30000001
                                           Band{0.65f, Chosen::Bee},                         // 0.64999998
                                           Band{std::nextafter(0.65f, 1.f), Chosen::Person}, // 0.65000004
                                           Band{1.f, Chosen::Person}, Band{1.5f, Chosen::Nothing},
                                           Band{-0.25f, Chosen::Nothing}));

TEST(PlayerControllerSlider, ChoosingTheBeeClearsTheClimbOfItsFishControllerOnlyWhileTheBeeIsOut) {
    for (const bool beeOut : {true, false}) {
        SCOPED_TRACE(beeOut ? "bee out" : "person out");
        HeroScene scene;
        scene.putInPlay(beeOut ? scene.bee() : scene.person());
        scene.start();
        FishController& climb = scene.component<FishController>("Hero/Bee");
        // Set by hand after start(), right before the release, so that only the release can clear
        // it.
        climb.speedUp = true;
        scene.release(0.5f);
        EXPECT_EQ(climb.speedUp, !beeOut);
    }
}

// --- Warnings ---

TEST(PlayerControllerWarnings, AFormTakenBelowTheWaterLineEndsTheLevelFiveSecondsLaterWhateverComesNext) {
    struct Case {
        float height;
        const char* inPlay;
        float value;
        const char* warning; // nullptr: none
    };
    // The line is at 60 and is itself dry: 59.9 warns and 60 does not. Choosing the bee (0.5)
    // shows HeliWarning and choosing the person (1) shows RobotWarning.
    const Case cases[] = {
        {59.9f, "ThirdPersonController", 0.5f, "HeliWarning"},
        {60.f, "ThirdPersonController", 0.5f, nullptr},
        {59.9f, "Fish", 1.f, "RobotWarning"},
        {60.f, "Fish", 1.f, nullptr},
        {40.f, "ThirdPersonController", 0.f, nullptr}, // the fish is never warned about
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inPlay) + " at " + std::to_string(c.height) + " choosing " +
                     std::to_string(c.value));
        HeroScene scene;
        // The forms are children of Hero, so moving the parent sets the height for whichever form
        // is in play.
        scene.object("Hero").transform().setPosition({100.f, c.height, 200.f});
        scene.putInPlay(scene.object(std::string("Hero/") + c.inPlay));
        scene.start();
        scene.release(c.value);
        // All three messages are checked, so a wrong one showing beside the right one fails. For a
        // null warning the && stops before a string is built from it, and every message is
        // expected hidden.
        for (const char* message : {"HeliWarning", "RobotWarning", "WarningText"})
            EXPECT_EQ(scene.shown(message), c.warning && std::string(c.warning) == message) << message;
        // The waits add up to 2 + 2.9 = 4.9 s, just short of the five, and then to 5.2 s, just
        // past them.
        scene.run(2.f);
        scene.release(0.f); // a change of form does not withdraw the warning
        scene.run(2.9f);
        EXPECT_EQ(scene.gameOvers(), 0u) << "not before 5 s";
        scene.run(0.3f);
        EXPECT_EQ(scene.gameOvers(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_FALSE(scene.shown(c.warning));
        }
        EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
    }
}

TEST(PlayerControllerWarnings, EachBuildingWarningRunsItsOwnFiveSeconds) {
    HeroScene scene;
    scene.start();
    scene.controller().startWarning();
    EXPECT_TRUE(scene.shown("WarningText"));
    scene.run(2.f);
    // The second call neither restarts nor replaces the first. The first ends at 5 s and the
    // second at 7 s; the checks fall at 5.2 s and 7.2 s.
    scene.controller().startWarning();
    scene.run(3.2f);
    EXPECT_EQ(scene.gameOvers(), 1u);
    EXPECT_FALSE(scene.shown("WarningText")) << "the first warning hides the text although another runs";
    EXPECT_EQ(scene.world.routines().countOf(scene.controller()), 1u) << "the second still runs";
    scene.run(2.f);
    EXPECT_EQ(scene.world.routines().countOf(scene.controller()), 0u);
    EXPECT_EQ(scene.gameOvers(), 1u) << "its end finds the level already lost";
}

TEST(PlayerControllerWarnings, TheBuildingWarningIsReachableByName) {
    HeroScene scene;
    scene.start();
    // The receiver is found by the text of the message, whose spelling the compiler doesn't check
    // against the method.
    scene.object("Hero").sendMessage("startWarning");
    EXPECT_TRUE(scene.shown("WarningText"));
}

// --- Set-up ---

TEST(PlayerControllerSetUp, PublishesItselfAtCreationAndListsTheEnemiesAtTheFirstFrame) {
    HeroScene scene;
    // The enemy has to exist with its tag before start(), because that is when the list is filled.
    // Its being there already also gives the check for an empty list a meaning.
    GameObject& enemy = scene.world.createObject("0");
    enemy.setTag("Enemy");
    EXPECT_EQ(PlayerController::instance.get(), &scene.controller());
    EXPECT_TRUE(scene.controller().enemies.empty());
    scene.start();
    ASSERT_EQ(scene.controller().enemies.size(), 1u);
    EXPECT_EQ(scene.controller().enemies[0].get(), &enemy);
    EXPECT_TRUE(scene.world.invokes().isScheduled(scene.controller(), "UpdateModified"));
}

// A hero with only the person and no aiming object (a level under construction) runs without errors.
TEST(PlayerControllerSetUp, AHeroWithFewerSlotsAndNoAimRunsWithoutErrors) {
    HeroScene scene;
    // Both are taken away before start(), so the first frame as well as the later repeated updates
    // must cope with the short list and the null aim.
    scene.controller().player.resize(1);
    scene.controller().raycaster = nullptr;
    scene.start();
    scene.run(1.f);
    EXPECT_TRUE(scene.log.errors().empty()) << scene.log.errors().front();
}

// The gunner the hero is given is checked as the scene loads: anything but a waypoint gunner is
// refused with the field's place and the reason, and nothing of the scene is made.
TEST(PlayerControllerSetUp, TheEnemyControllerMustBeAWaypointGunner) {
    struct Case {
        const char* reference;
        const char* refusal; // empty: accepted
    };
    // A reference is "#id", which looks for the fitting component on that object, or "#id:Type",
    // which names one. The last row names a component that does exist but has the wrong type, so
    // its reason differs from that of a missing one.
    const Case cases[] = {
        {"#gunner", ""},
        {"#gunner:EnemyContoller", ""},
        {"#turret", "object #turret (\"Turret\") has no EnemyContoller"},
        {"#turret:Health", "#turret:Health is not a EnemyContoller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        World world;
        testing_support::TempDir dir;
        // The hero is the third object, and this is what makes the expected place in the error
        // /objects/2/components/0/enemyController. Adding an object before it changes that index.
        const std::string scene = R"({"objects": [
          {"id": "gunner", "name": "Gunner", "components": [{"type": "EnemyContoller"}]},
          {"id": "turret", "name": "Turret", "components": [{"type": "Health"}]},
          {"id": "hero", "name": "Hero", "components": [
             {"type": "PlayerController", "enemyController": ")" +
                                  std::string(c.reference) + R"("}]}]})";
        if (*c.refusal == '\0') {
            testing_support::loadSceneText(world, scene, dir);
            EXPECT_EQ(PlayerController::instance->enemyController.get(),
                      world.find("Gunner")->getComponent<EnemyContoller>());
            continue;
        }
        // The failure line is reached only if loading did not throw. An exception of another type
        // is not caught here and fails the test through GoogleTest.
        try {
            testing_support::loadSceneText(world, scene, dir);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("/objects/2/components/0/enemyController"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.refusal));
        }
        EXPECT_EQ(world.find("Hero"), nullptr);
    }
}

} // namespace
