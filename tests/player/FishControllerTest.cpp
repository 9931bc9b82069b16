/*
 * Checks the fish's behaviour by running it in a loaded level, with physics, one short frame at a
 * time. A test builds its scene text through levelScene, loads it with load(), then sets joystick
 * axes or calls the button methods, ticks the world, and reads back velocity, position, active
 * flags and log counts. load() has to come first, because the accessors look their objects up in
 * the loaded world. Parameterised suites cover the water line, swimming and turning; the single
 * tests follow longer sequences such as surfacing, hitting a building and the helicopter warnings.
 */
#include "player/FishController.h"

#include "level/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/MathBlocks.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "player/PlayerChecker.h"
#include "player/PlayerController.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

// At 0.02 s a frame, the frame counts below convert easily: 25 frames are half a second and 50 are
// one second.
constexpr float frame = 1.f / 50.f; // one physics step a frame

// Works for any case type with a `name` member. GoogleTest accepts only letters, digits and
// underscores in these names and needs them unique within a suite, so keep the case names that
// way.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A small level: the level controller and what its game over needs, a camera looking along +x, the
// checker far out at sea, and the hero with the fish in play at `height`. A building and an untagged
// rock stand in the water 6 m ahead of and behind the fish along the camera's heading.
std::string levelScene(float height, float fishYaw, const std::string& cameraRotation,
                       const std::string& fishFields) {
    // One string serves the fish, the building and the rock, so they stay level with each other at
    // whatever height a test picks.
    const std::string y = std::to_string(height);
    // The pieces are spliced into JSON as they are. `fishFields` lands directly after the last
    // field of the FishController, so it must be empty or start with a comma, and `cameraRotation`
    // must be a complete array.
    return R"({"objects": [
  {"id": 1, "components": [{"type": "LevelManager"}]},
  {"id": 2, "name": "GM", "components": [{"type": "GameManager", "TimerImg": "#3:Image",
    "enemyStats": "template:EnemyStats", "enemyStatsPanel": "#3"}]},
  {"id": 3, "name": "Timer", "components": [{"type": "Image"}]},
  {"id": 4, "name": "UI", "components": [{"type": "UIManager", "GameOverPanel": "#5", "GameOverPanelRef": "#4"},
                                         {"type": "GameOverPanel"}, {"type": "adds"}]},
  {"id": 5, "name": "Panel", "active": false},
  {"id": 6, "name": "UpButton", "active": false},
  {"id": 7, "name": "Bubbles0", "active": false},
  {"id": 8, "name": "Bubbles1", "active": false},
  {"id": 9, "name": "WarningText", "active": false},
  {"id": 10, "name": "Camera", "rotation": )" +
           cameraRotation + R"(, "components": [{"type": "PlayerCamera"}]},
  {"id": 11, "name": "Checker", "position": [0, 50, 500], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [10, 10, 10], "enabled": false},
    {"type": "PlayerChecker", "player": ["#21", "#22", "#23"]}]},
  {"id": 12, "name": "HeliWarning", "components": [
    {"type": "DialogueTrigger", "dialogue": {"name": "Warning", "sentences": ["Bees cannot swim"]}}]},
  {"id": 17, "name": "DialogueBox", "components": [
    {"type": "Animator", "controller": {"states": [{"name": "Closed"}], "parameters": [{"name": "IsOpen", "type": "bool"}]}},
    {"type": "Text"}, {"type": "LocalizedText"},
    {"type": "DialogueManager", "Anim": "#17:Animator", "nameText": "#17:Text", "dialogueText": "#17:Text",
     "localizedText": "#17:LocalizedText", "phrases": ["#12"], "mainCamera": "#10"}]},
  {"id": 13, "name": "Explo1", "active": false},
  {"id": 14, "name": "Explo2", "active": false},
  {"id": 15, "name": "Building", "tag": "Building", "position": [6, )" +
           y + R"(, 0], "components": [{"type": "BoxCollider", "size": [2, 20, 20]}]},
  {"id": 16, "name": "Rock", "position": [-6, )" +
           y + R"(, 0], "components": [{"type": "BoxCollider", "size": [2, 20, 20]}]},
  {"id": 20, "name": "Hero", "components": [{"type": "PlayerController", "player": ["#21", "#22", "#23"],
                                             "WarningText": "#9"}],
   "children": [
    {"id": 21, "name": "Person", "active": false},
    {"id": 22, "name": "Fish", "tag": "Player", "position": [0, )" +
           y + R"(, 0], "rotation": [0, )" + std::to_string(fishYaw) + R"(, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5},
      {"type": "RigidBody", "useGravity": false, "freezeRotation": true},
      {"type": "Animator", "controller": {"states": [{"name": "Swim", "length": 1, "loop": true},
                                                    {"name": "Helicopter", "length": 1}],
                                          "defaultState": "Swim"}},
      {"type": "FishController", "camera": "#10", "UpButton": "#6", "bubbles": ["#7", "#8"],
       "heliWarning": "#12:DialogueTrigger", "explo1": "#13", "explo2": "#14", "FishAnimator": "#22:Animator")" +
           fishFields + R"(}]},
    {"id": 23, "name": "Bee", "active": false}]}
]})";
}

// Shared by the plain tests and the parameterised suites. Every test gets a fresh instance, so no
// button, axis or log count carries over from one test to the next.
class FishControllerTest : public ::testing::Test {
protected:
    // By default the fish and the camera share a yaw of 90 degrees, so the fish starts out facing
    // the camera's heading and turning plays no part. The turn tests pass a different yaw on
    // purpose.
    void load(float height, float fishYaw = 90.f, const std::string& cameraRotation = "[0, 90, 0]",
              const std::string& fishFields = "") {
        world.scenes().setDataRoot(sourceDir());
        loadSceneText(world, levelScene(height, fishYaw, cameraRotation, fishFields), dir);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    GameObject& fishObject() { return object("Hero/Fish"); }
    FishController& fish() { return *fishObject().getComponent<FishController>(); }
    RigidBody& body() { return *fishObject().getComponent<RigidBody>(); }
    Vec3 position() { return fishObject().transform().position(); }
    // The expectation is non-fatal: if the two switches disagree, the test is marked failed and
    // goes on with false, since both must be on to count as armed.
    bool checkerArmed() {
        PlayerChecker& checker = *object("Checker").getComponent<PlayerChecker>();
        const bool colliderOn = object("Checker").getComponent<BoxCollider>()->enabled();
        EXPECT_EQ(checker.enabled(), colliderOn) << "the checker's two switches go together";
        return checker.enabled() && colliderOn;
    }
    // The tests set an axis once and then run many frames, relying on the value to hold until it
    // is set again.
    void axis(const char* name, float value) { world.system<InputState>().setAxis(name, value); }
    // Runs frames until `done` holds (at most `limit`); returns whether it did.
    template <class F> bool runUntil(F done, int limit = 500) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. The default limit of 500 frames is 10 s of game time.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world.tick(frame);
        }
        // The last frame run has not been tested inside the loop, so its result is checked here.
        return done();
    }

    // Members are destroyed in reverse order, so the world is torn down before the directory its
    // scene was loaded with. Keep `dir` declared ahead of `world`.
    TempDir dir;
    World world;
    LogCapture log;
};

// `underWater` is the expected outcome for the height, and all the expectations of the test derive
// from it.
struct HeightCase {
    const char* name;
    float height;
    bool underWater;
};

// Test names and failure messages show the case by its name.
void PrintTo(const HeightCase& c, std::ostream* out) {
    *out << c.name;
}

class FishHeightRuleTest : public FishControllerTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(FishHeightRuleTest, ShowsTheUnderwaterControlsAndArmsTheCheckerOnlyAtOrBelowTheWaterLine) {
    const HeightCase c = GetParam();
    // The scene's own climb speed is replaced in the first frame either way.
    load(c.height, 90.f, "[0, 90, 0]", R"(, "UpForce": 12)");
    // Each object starts in the opposite state to the one expected, so a frame that changed
    // nothing would fail the checks.
    for (const char* shown : {"UpButton", "Bubbles0", "Bubbles1"})
        object(shown).setActive(!c.underWater);
    world.tick(frame);
    EXPECT_EQ(object("UpButton").activeSelf(), c.underWater);
    EXPECT_EQ(object("Bubbles0").activeSelf(), c.underWater);
    EXPECT_EQ(object("Bubbles1").activeSelf(), c.underWater);
    EXPECT_EQ(checkerArmed(), c.underWater);
    // The scene loads a climb speed of 12, which matches neither expected value, so a pass shows
    // that the first frame wrote the field.
    EXPECT_EQ(fish().UpForce, c.underWater ? 5.f : 0.f);
    EXPECT_EQ(fish().EndUp, !c.underWater);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The line itself, 60, counts as under water; 60.5 is the nearest case on the other side.
INSTANTIATE_TEST_SUITE_P(Heights, FishHeightRuleTest,
                         ::testing::Values(HeightCase{"Below", 50.f, true},
                                           HeightCase{"AtTheLine", 60.f, true},
                                           HeightCase{"JustAbove", 60.5f, false},
                                           HeightCase{"High", 80.f, false}),
                         caseName<HeightCase>);

// `direction` is a unit vector in world space, or zero for the resting joystick, and is scaled by
// the swim speed to give the expected velocity.
struct SwimCase {
    const char* name;
    const char* axis;
    float value;
    Vec3 direction; // the camera looks along +x, so its right is -z
};

// Test names and failure messages show the case by its name.
void PrintTo(const SwimCase& c, std::ostream* out) {
    *out << c.name;
}

class FishSwimTest : public FishControllerTest, public ::testing::WithParamInterface<SwimCase> {};

TEST_P(FishSwimTest, SwimsWithTheJoystickAlongTheCamerasHeading) {
    const SwimCase c = GetParam();
    load(50.f, 90.f, "[0, 90, 0]", R"(, "ForwardForce": 4)");
    axis(c.axis, c.value);
    world.tick(frame);
    // The start is taken after one frame, when the joystick has already set the velocity, so the
    // distance measured covers steady swimming.
    const Vec3 start = position();
    runFrames(world, 10, frame); // 0.2 s, well short of the building and the rock
    // ForwardForce is used as a speed: 4 along the direction gives 4 m/s, which over 0.2 s is 0.8
    // m.
    const Vec3 expected = 4.f * c.direction;
    // The length of the difference vector covers all three axes, so sideways drift or sinking
    // fails the test as well as a wrong speed.
    EXPECT_NEAR(glm::distance(body().velocity(), expected), 0.f, 1e-3f);
    EXPECT_NEAR(glm::distance(position() - start, 0.2f * expected), 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Joystick, FishSwimTest,
                         ::testing::Values(SwimCase{"Forward", "Vertical", 1.f, {1, 0, 0}},
                                           SwimCase{"Back", "Vertical", -1.f, {-1, 0, 0}},
                                           SwimCase{"Right", "Horizontal", 1.f, {0, 0, -1}},
                                           SwimCase{"Left", "Horizontal", -1.f, {0, 0, 1}},
                                           SwimCase{"Still", "Vertical", 0.f, {0, 0, 0}}),
                         caseName<SwimCase>);

struct TurnCase {
    const char* name;
    const char* axis;
    float value;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class FishTurnTest : public FishControllerTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(FishTurnTest, TurnsTowardsTheCamerasHeadingOverAboutASecondButKeepsItsOwnPitch) {
    // The fish starts at yaw 0 with the camera at yaw 90 and pitched by 20 degrees, so there is a
    // full quarter turn to make and a pitch that must not be copied.
    load(50.f, 0.f, "[20, 90, 0]");
    axis(GetParam().axis, GetParam().value);
    runFrames(world, 25, frame); // 0.5 s: most of the way
    const float halfway = fishObject().transform().eulerAngles().y;
    // The bounds rule out a snap to the heading and also an even turn over one second, which would
    // be at 45 degrees by now. The turn is fast at first and eases in.
    EXPECT_GT(halfway, 60.f);
    EXPECT_LT(halfway, 89.f);
    runFrames(world, 50, frame);
    const Vec3 angles = fishObject().transform().eulerAngles();
    EXPECT_NEAR(angles.y, 90.f, 0.5f);
    // Measured as an angle difference, so a pitch reported as just under 360 degrees still counts
    // as close to zero.
    EXPECT_NEAR(deltaAngle(0.f, angles.x), 0.f, 1e-3f) << "the camera looks down; the fish does not";
}

// Forward turns by local angles, the other directions by world angles.
INSTANTIATE_TEST_SUITE_P(Joystick, FishTurnTest,
                         ::testing::Values(TurnCase{"Forward", "Vertical", 1.f},
                                           TurnCase{"Back", "Vertical", -1.f},
                                           TurnCase{"Right", "Horizontal", 1.f}),
                         caseName<TurnCase>);

TEST_F(FishControllerTest, UpAndDownButtonsSetTheClimbAndTheDiveAndDownWinsWhenBothAreHeld) {
    load(40.f, 90.f, "[0, 90, 0]", R"(, "DownForce": 3)");
    // The first frame applies the height rule, which at 40 sets the climb speed to the 5 expected
    // below.
    world.tick(frame);
    fish().SpeedUpTrue();
    runFrames(world, 5, frame);
    EXPECT_NEAR(body().velocity().y, 5.f, 1e-4f);
    // The up button has not been released here, so both are held and the result of -3 shows which
    // one wins.
    fish().SpeedDownTrue();
    runFrames(world, 5, frame);
    EXPECT_NEAR(body().velocity().y, -3.f, 1e-4f);
    fish().SpeedUpFalse();
    fish().SpeedDownFalse();
    // Taken after both releases. At -3 m/s, five more frames carry the fish about 0.3 m further
    // down.
    const float height = position().y;
    runFrames(world, 5, frame);
    EXPECT_NEAR(body().velocity().y, -3.f, 1e-4f) << "without a button the velocity is left to the physics";
    EXPECT_LT(position().y, height);
}

TEST_F(FishControllerTest, AClimbThatBreaksTheSurfaceEndsJustBelowItUntilTheNextPress) {
    // The fish starts 2 m under the line. A climb at 5 m/s covers 0.1 m a frame, so it surfaces
    // after about 20 frames, far inside the limit of runUntil.
    load(58.f);
    world.tick(frame);
    fish().SpeedUpTrue();
    // The height rule runs after the physics steps, in the frame whose step crossed the line.
    ASSERT_TRUE(runUntil([&] { return !fish().speedUp; }));
    // The button was held, so this is the case that moves the fish back down. The next test covers
    // a rise without the button, where the position is kept.
    EXPECT_NEAR(position().y, 59.9f, 1e-4f) << "put back under the line";
    EXPECT_LE(body().velocity().y, 0.f) << "its climb is over";
    EXPECT_FALSE(object("UpButton").activeSelf()) << "the frame it broke the surface";
    EXPECT_EQ(fish().UpForce, 0.f);

    // Had the climb speed survived, 30 frames at 5 m/s would carry the fish 3 m up, well past the
    // line.
    runFrames(world, 30, frame);
    EXPECT_LE(position().y, 60.f) << "it does not coast out of the water";
    // Being back under the line, the fish gets its controls again from the height rule in the
    // following frames, although the button was hidden when it surfaced.
    EXPECT_TRUE(object("UpButton").activeSelf());
    EXPECT_TRUE(checkerArmed());
    EXPECT_EQ(fish().UpForce, 5.f);

    fish().SpeedUpTrue();
    runFrames(world, 1, frame);
    EXPECT_GT(body().velocity().y, 4.f) << "a fresh press climbs again";
}

TEST_F(FishControllerTest, LiftedAboveTheLineWithoutTheButtonItStopsRisingWhereItIs) {
    load(58.f);
    // With gravity off, a rise that stops must have been stopped by the controller and not by
    // falling back.
    body().useGravity = false;
    world.tick(frame);
    // The velocity is set directly and speedUp stays false, which is what separates this case from
    // a climb by button.
    body().setVelocity({2.f, 5.f, 0.f}); // as the top of a beach's slope throws it
    ASSERT_TRUE(runUntil([&] { return position().y > 60.f; }));
    runFrames(world, 30, frame);
    EXPECT_GT(position().y, 60.f) << "not put back under: it came out over ground";
    // Left alone, 30 frames at 5 m/s would add about 3 m, so staying within half a metre shows
    // that the rise ended soon after the line.
    EXPECT_LT(position().y, 60.5f) << "and does not sail on into the air";
    EXPECT_NEAR(body().velocity().x, 2.f, 0.1f) << "only the rise is taken away";
    EXPECT_FALSE(object("UpButton").activeSelf());
    EXPECT_FALSE(checkerArmed());
    EXPECT_EQ(fish().UpForce, 0.f);
}

TEST_F(FishControllerTest, TransformHeliShowsTheUpButtonAndDropsTheClimb) {
    load(70.f);
    world.tick(frame);
    ASSERT_FALSE(object("UpButton").activeSelf());
    // The flag is written directly because the up button is hidden above the line. It gives
    // TransformHeli a climb to cancel.
    fish().speedUp = true;
    fish().TransformHeli();
    EXPECT_TRUE(object("UpButton").activeSelf());
    EXPECT_FALSE(fish().speedUp);
    world.tick(frame);
    EXPECT_FALSE(object("UpButton").activeSelf()) << "above the line the next frame hides it again";
}

TEST_F(FishControllerTest, EverySwimIntoABuildingStartsAWarningThatEndsTheLevelFiveSecondsLater) {
    load(50.f);
    PlayerController& hero = *object("Hero").getComponent<PlayerController>();
    axis("Vertical", 1.f);
    ASSERT_TRUE(runUntil([&] { return object("WarningText").activeSelf(); }));
    const double firstHit = world.clock().time();
    // The building's near face is at x = 5 and the fish has a radius of 0.5, so its centre stops
    // near 4.5.
    EXPECT_GT(position().x, 4.f) << "the warning starts at the building";
    // The warning runs as a routine owned by the hero's PlayerController, not by the fish, so it
    // is counted there.
    EXPECT_EQ(world.routines().countOf(hero), 1u);
    runFrames(world, 25, frame);
    EXPECT_EQ(world.routines().countOf(hero), 1u) << "pressing on against the wall is one collision";

    // Back off and swim in again: a second warning beside the first.
    axis("Vertical", -1.f);
    // 0.3 s of backing off breaks the contact. The second hit must come while the first warning is
    // still running, or the count would never reach 2.
    runFrames(world, 15, frame);
    axis("Vertical", 1.f);
    ASSERT_TRUE(runUntil([&] { return world.routines().countOf(hero) == 2u; }, 100));

    // Half a frame of slack keeps rounding in the summed clock from deciding which frame this
    // stops on. The level is still running in that frame, and the two frames after it must end it.
    ASSERT_TRUE(runUntil([&] { return world.clock().time() >= firstHit + 5.0 - frame / 2; }));
    EXPECT_EQ(log.count("GameOver"), 0u);
    runFrames(world, 2, frame);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_FALSE(fishObject().activeSelf()) << "the level ended with the fish in play";
    // Two more seconds let the second warning run out, which the routine count of 0 confirms.
    runFrames(world, 100, frame);
    // The second warning runs its own course, but a lost level ends once.
    EXPECT_EQ(world.routines().countOf(hero), 0u);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(FishControllerTest, ASwimIntoAnythingButABuildingDoesNothing) {
    load(50.f);
    axis("Vertical", -1.f);
    runFrames(world, 150, frame); // 3 s: at the rock behind it for over 2 s
    EXPECT_LT(position().x, -4.f) << "it reached the rock";
    // The rock mirrors the building: its near face is at x = -5, and the radius of 0.5 puts the
    // resting centre at -4.5.
    EXPECT_NEAR(position().x, -4.5f, 0.1f) << "and stays against it";
    EXPECT_FALSE(object("WarningText").activeSelf());
    EXPECT_EQ(world.routines().countOf(*object("Hero").getComponent<PlayerController>()), 0u);
}

TEST_F(FishControllerTest, TheFirstHelicopterWarningOnlyTalksTheSecondDestroysTheThirdIsIgnored) {
    load(50.f);
    world.tick(frame);
    fish().HelicopterWarning();
    EXPECT_EQ(log.count("warning"), 1u);
    EXPECT_EQ(log.count("HeliWarning"), 1u) << "the warning's dialogue shows its page";
    // No routine on the fish means that the first call has started no countdown.
    EXPECT_EQ(world.routines().countOf(fish()), 0u);
    EXPECT_FALSE(object("Explo1").activeSelf());

    fish().HelicopterWarning();
    EXPECT_EQ(fishObject().getComponent<Animator>()->currentStateName(), "Helicopter");
    EXPECT_TRUE(object("Explo1").activeSelf());
    EXPECT_FALSE(object("Explo2").activeSelf());
    // 48 frames are 0.96 s, just short of the second explosion; the three frames after the check
    // bring it to 1.02 s.
    runFrames(world, 48, frame);
    EXPECT_FALSE(object("Explo2").activeSelf());
    runFrames(world, 3, frame); // 1 s after the second warning
    EXPECT_TRUE(object("Explo2").activeSelf());
    EXPECT_EQ(log.count("GameOver"), 0u);

    fish().HelicopterWarning();
    // The third call is still counted in `temp`, but the one running routine is the one the second
    // call started.
    EXPECT_EQ(fish().temp, 3);
    EXPECT_EQ(world.routines().countOf(fish()), 1u) << "a third warning starts nothing";
    // This makes 97 frames, or 1.94 s, since the second warning. Five more reach 2.04 s, so the
    // end of the level is pinned between the two, and the third call has not restarted the wait.
    runFrames(world, 46, frame);
    EXPECT_EQ(log.count("GameOver"), 0u);
    runFrames(world, 5, frame);
    EXPECT_EQ(log.count("GameOver"), 1u) << "the level ends 2 s after the second warning";
    EXPECT_EQ(log.count("warning"), 1u);
    EXPECT_EQ(log.count("HeliWarning"), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

} // namespace
