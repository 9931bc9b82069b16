/*
 * Builds small scenes from JSON text, steps the world by fixed times and checks what the
 * player-side components did to audio sources, transforms and public fields. The tests share one
 * fixture: load() fills the world, then object() and component() look things up by path, so load()
 * has to come first. Sounds are judged by how far a play counter moved, and turns by reading the
 * local rotation back as a signed angle. Two derived fixtures repeat a test over sound states and
 * over frame rates.
 */
#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/CarRaiderTireRotator.h"
#include "player/ChangePlayerPosition.h"
#include "player/FixedButton.h"
#include "player/Footsteps.h"
#include "player/HeliCopterPropRotator.h"
#include "player/PlayerWalkSound.h"
#include "player/RaiderTireRotator.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

class PropsTest : public ::testing::Test {
protected:
    void load(const std::string& json) { loadSceneText(world, json, dir); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    template <class T> T& component(const std::string& path) { return *object(path).getComponent<T>(); }
    // The object's local turn from where it started, as an angle about `axis` (degrees, -180..180].
    float turnAbout(const std::string& path, const Vec3& axis) {
        const Quat q = object(path).transform().localRotation();
        const float degrees = glm::degrees(glm::angle(q));
        const Vec3 turnAxis = glm::axis(q);
        // Close to no turn the axis carries no meaning, so this returns before the axis check
        // could fail on it. It also lets an object that never turned compare equal to exactly 0.
        if (degrees < 1e-3f) return 0.f;
        EXPECT_NEAR(std::abs(glm::dot(turnAxis, axis)), 1.f, 1e-4f) << path << " turns about another axis";
        // The same turn can be stored about the opposite axis, so the sign comes from the dot
        // product. A tyre turned by -70 about forward reads as 70 about the reversed axis and
        // becomes -70 again.
        const float signedDegrees = glm::dot(turnAxis, axis) < 0.f ? -degrees : degrees;
        return signedDegrees > 180.f ? signedDegrees - 360.f : signedDegrees;
    }

    // Members are destroyed in reverse order, so the world goes before the directory its scene was
    // loaded with.
    TempDir dir;
    World world;
    LogCapture log;
};

// --- footsteps ---

struct StepCase {
    const char* name;
    bool stepSoundPlaying; // already, when the foot leaves the ground's trigger
    bool otherSoundPlaying;
    int stepsPlayed;
};

// Test names and failure messages show the case by its name.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class FootstepsTest : public PropsTest, public ::testing::WithParamInterface<StepCase> {};

// A foot on a body passes through the trigger of a step volume that carries the sounds.
TEST_P(FootstepsTest, AStepSoundStartsWhenAColliderLeavesTheTriggerUnlessASoundIsPlaying) {
    const StepCase c = GetParam();
    // Both clips last 10 s and the run lasts 1 s, so a sound started by hand is still playing when
    // the foot leaves. Without gravity the foot goes straight from x = -3 through the box, which
    // reaches from -1 to 1.
    load(R"({"objects": [
      {"id": 1, "name": "Step", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
        {"type": "AudioSource", "clipLength": 10}, {"type": "Footsteps", "Move": "step", "other": "#2:AudioSource"}]},
      {"id": 2, "name": "Voice", "components": [{"type": "AudioSource", "clipLength": 10}]},
      {"id": 3, "name": "Foot", "position": [-3, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.25},
        {"type": "RigidBody", "useGravity": false}]}
    ]})");
    AudioSource& step = component<AudioSource>("Step");
    AudioSource& voice = component<AudioSource>("Voice");
    if (c.stepSoundPlaying) step.play();
    if (c.otherSoundPlaying) voice.play();
    // Read after the play() calls, so that a sound started by the case itself is not counted as a
    // step.
    const int before = step.timesPlayed();
    component<RigidBody>("Foot").setVelocity({10.f, 0.f, 0.f});
    // After 0.30 s the foot's centre is at -3 + 10 * 0.30 = 0, so it has entered the trigger but
    // not left it.
    runFrames(world, 15, 0.02f); // the shapes overlap from about 0.18 s to 0.43 s
    EXPECT_EQ(step.timesPlayed() - before, 0) << "entering makes no sound";
    runFrames(world, 35, 0.02f);
    EXPECT_EQ(step.timesPlayed() - before, c.stepsPlayed);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Props, FootstepsTest,
                         ::testing::Values(StepCase{"Quiet", false, false, 1},
                                           StepCase{"StepStillPlaying", true, false, 0},
                                           StepCase{"OtherSoundPlaying", false, true, 0}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PropsTest, AWalkSoundStartsAtMostOncePerPauseHoweverOftenItIsAskedFor) {
    // The 0.2 s clip is shorter than the 0.5 s pause, so it has ended before the next start is due
    // and the pause alone spaces the sounds.
    load(R"({"objects": [{"name": "Walker", "components": [
      {"type": "AudioSource", "clip": "walk", "clipLength": 0.2}, {"type": "PlayerWalkSound"}]}]})");
    PlayerWalkSound& walk = component<PlayerWalkSound>("Walker");
    AudioSource& sound = component<AudioSource>("Walker");
    world.tick(1.f / 60.f);
    std::vector<double> startedAt;
    // The call is made once a frame for 120 frames. A counter that moved across the call marks a
    // start, stamped before the tick advances the clock. Starts near 0, 0.5, 1.0 and 1.5 s after
    // the first request make the expected four.
    for (int i = 0; i < 120; ++i) {
        const int before = sound.timesPlayed();
        walk.FootSoundForUpdate(0.5f);
        if (sound.timesPlayed() != before) startedAt.push_back(world.clock().time());
        world.tick(1.f / 60.f);
    }
    ASSERT_EQ(startedAt.size(), 4u) << "2 s of asking, one sound per 0.5 s pause";
    for (size_t i = 1; i < startedAt.size(); ++i) {
        EXPECT_GE(startedAt[i] - startedAt[i - 1], 0.5 - 1e-6);
        // A start can fall only on a frame that makes the call, so the gap may overrun the pause
        // by up to two frames.
        EXPECT_LE(startedAt[i] - startedAt[i - 1], 0.5 + 2.0 / 60.0)
            << "the next sound starts once the pause ends";
    }
}

// --- rotor and tyres ---

const char* const vehicles = R"({"objects": [
  {"name": "Rotor", "components": [{"type": "HeliCopterPropRotator"}]},
  {"id": 1, "name": "Car", "components": [{"type": "CarRaiderTireRotator", "CarTyres": ["#11", "#12", "#13", "#14"]}],
   "children": [{"id": 11, "name": "T0"}, {"id": 12, "name": "T1"}, {"id": 13, "name": "T2"}, {"id": 14, "name": "T3"}]},
  {"id": 2, "name": "Raider", "components": [{"type": "RaiderTireRotator", "CarTyres": ["#21", "#22", "#23", "#24"],
                                              "BeamGun": "#25"}],
   "children": [{"id": 21, "name": "T0"}, {"id": 22, "name": "T1"}, {"id": 23, "name": "T2"}, {"id": 24, "name": "T3"},
                {"id": 25, "name": "Gun", "components": [{"type": "Weapon", "kind": "beam", "muzzle": "#25"}]}]}
]})";

class SpinTest : public PropsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SpinTest, TheRotorTurnsBySecondsButTheTyresByFrames) {
    const int fps = GetParam();
    load(vehicles);
    // The car's tyres stand still until this call; the raider's are expected to turn without one.
    component<CarRaiderTireRotator>("Car").TyreRotationTrue();
    // Both rates divide by 4 without a remainder, so the run is a full quarter second. The rotor
    // gets 20 * 0.25 = 5 degrees at either rate, while the tyres, at 10 degrees a frame, turn
    // twice as far at 56 as at 28.
    const int frames = fps / 4; // a quarter of a second
    runFrames(world, frames, 1.f / static_cast<float>(fps));
    EXPECT_NEAR(turnAbout("Rotor", axes::up), 5.f, 1e-3f) << "20 degrees a second";
    const float tyreTurn = std::remainder(-10.f * static_cast<float>(frames), 360.f);
    for (const char* tyre : {"Car/T0", "Car/T1", "Car/T2", "Car/T3"})
        EXPECT_NEAR(turnAbout(tyre, axes::forward), tyreTurn, 1e-2f) << tyre;
    const float raiderTurn = std::remainder(10.f * static_cast<float>(frames), 360.f);
    for (const char* tyre : {"Raider/T0", "Raider/T1"})
        EXPECT_NEAR(turnAbout(tyre, axes::right), raiderTurn, 1e-2f) << tyre;
    for (const char* tyre : {"Raider/T2", "Raider/T3"})
        EXPECT_NEAR(turnAbout(tyre, axes::right), -raiderTurn, 1e-2f) << tyre;
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// 7 and 14 frames in a quarter second at 28 and 56 frames a second: 70 and 140 degrees of tyre.
INSTANTIATE_TEST_SUITE_P(Props, SpinTest, ::testing::Values(28, 56));

TEST_F(PropsTest, TheRaidersBeamGunFiresFromTheFirstFrame) {
    load(vehicles);
    const Weapon& gun = component<Weapon>("Raider/Gun");
    EXPECT_FALSE(gun.fireRequest);
    runFrames(world, 1);
    EXPECT_TRUE(gun.fireRequest);
    EXPECT_TRUE(gun.isBeaming());
}

TEST_F(PropsTest, TheCarsTyresTurnOnlyBetweenTheStartAndTheStop) {
    load(vehicles);
    // There are three runs of three frames: before the start, between start and stop, and after
    // the stop. At -10 degrees a frame the middle run alone gives -30; if the stop had no effect,
    // the result would be -60.
    runFrames(world, 3);
    EXPECT_EQ(turnAbout("Car/T0", axes::forward), 0.f);
    component<CarRaiderTireRotator>("Car").TyreRotationTrue();
    runFrames(world, 3);
    component<CarRaiderTireRotator>("Car").TyreRotationFalse();
    runFrames(world, 3);
    EXPECT_NEAR(turnAbout("Car/T0", axes::forward), -30.f, 1e-3f);
}

// --- hold button and position recorder ---

TEST_F(PropsTest, AFixedButtonIsPressedFromPointerDownUntilPointerUpEvenIfTheFingerSlidesOff) {
    load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": 1, "name": "Fire", "components": [{"type": "Button", "size": [100, 100],
        "onPointerDown": [{"target": "#1:FixedButton", "method": "OnPointerDown"}],
        "onPointerUp": [{"target": "#1:FixedButton", "method": "OnPointerUp"}]}, {"type": "FixedButton"}]}]}]})");
    UiSystem& ui = world.system<UiSystem>();
    FixedButton& hold = component<FixedButton>("Canvas/Fire");
    const glm::vec2 centre{640.f, 360.f}; // the middle of the reference-sized screen
    EXPECT_FALSE(hold.Pressed);
    ui.pointerDown(centre);
    EXPECT_TRUE(hold.Pressed);
    world.tick(1.f / 60.f);
    EXPECT_TRUE(hold.Pressed) << "held across frames";
    // The button is 100 wide, so a point 400 to the right of its centre is well off it. The
    // release must still reach the button that took the press, or Pressed would stay set.
    ui.pointerUp(centre + glm::vec2(400.f, 0.f));
    EXPECT_FALSE(hold.Pressed);
    ui.pointerDown(centre + glm::vec2(400.f, 0.f));
    EXPECT_FALSE(hold.Pressed) << "a press elsewhere is not on it";
}

TEST_F(PropsTest, ThePositionRecorderPublishesItselfAndFollowsItsObjectEveryFrame) {
    load(R"({"objects": [{"name": "Ship", "position": [1, 2, 3], "children": [
      {"name": "Deck", "position": [0, 1, 0], "components": [{"type": "ChangePlayerPosition"}]}]}]})");
    world.tick(1.f / 60.f);
    ChangePlayerPosition& recorder = component<ChangePlayerPosition>("Ship/Deck");
    EXPECT_EQ(ChangePlayerPosition::instance.get(), &recorder);
    EXPECT_EQ(recorder.currentPos, Vec3(1, 3, 3)) << "the world position";
    // Only the parent moves. The deck keeps its local (0, 1, 0), so the recorder has to read the
    // world position again in the next tick to arrive at (5, 6, 5).
    object("Ship").transform().setPosition({5, 5, 5});
    world.tick(1.f / 60.f);
    EXPECT_EQ(recorder.currentPos, Vec3(5, 6, 5));
}

} // namespace
