/*
 * Plays a cut-scene in a small loaded scene and checks what it does to a door, a flash, a signal
 * listener and the main camera. The player starts when its object is switched on, drives its
 * tracks frame by frame and stops at the end of the longest one. The camera takes its pose from
 * the playing cut-scene only through a driver component, which the scene leaves disabled. A
 * second, parameterised group loads scenes with one faulty track each and checks the error that
 * refuses them.
 */
#include "platform/cutscene/CutsceneCameraDriver.h"
#include "platform/cutscene/CutscenePlayer.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneError.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"
#include "support/VectorExpect.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

// Seconds per frame. The times the tests look at are whole multiples of it, so each falls on a
// frame.
constexpr float step = 0.1f;

// A door that slides 10 m along x in 2 s, a flash shown from 0.5 s to 1.5 s, a signal at 1 s and a
// camera track; the main camera carries a driver that scripts switch on.
std::string cutsceneScene(const std::string& doorEase = "Linear") {
    // The player's object is inactive in the scene, so a test decides when playing starts. The
    // ease is spliced into the door's second key, because a key's ease shapes the movement that
    // leads up to it.
    return R"({"objects": [
  {"id": 1, "name": "Door"},
  {"id": 2, "name": "Flash", "active": false},
  {"id": 3, "name": "Receiver", "components": [{"type": "SignalReceiver", "signals": [
    {"name": "boom", "reactions": [{"target": "#4:Recorder", "method": "Ping"}]}]}]},
  {"id": 4, "name": "Listener", "components": [{"type": "Recorder", "label": "listener"}]},
  {"id": 5, "name": "Cut", "active": false, "components": [{"type": "CutscenePlayer", "tracks": [
    {"track": "transform", "object": "#1", "keys": [
      {"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [10, 0, 0], "ease": ")" +
           doorEase + R"("}]},
    {"track": "activation", "object": "#2", "from": 0.5, "to": 1.5},
    {"track": "signal", "receiver": "#3", "signals": [{"time": 1, "name": "boom"}]},
    {"track": "camera", "keys": [{"time": 0, "position": [0, 5, -10], "lookAt": [0, 0, 0], "fieldOfView": 40},
                                 {"time": 2, "position": [10, 5, -10], "lookAt": [10, 0, 0], "fieldOfView": 50}]}]}]},
  {"id": 6, "name": "MainCamera", "tag": "MainCamera", "position": [0, 2, -3], "components": [
    {"type": "Camera", "fieldOfView": 60}, {"type": "CutsceneCameraDriver", "enabled": false}]}
]})";
}

class CutsceneTest : public ::testing::Test {
protected:
    void load(const std::string& text = cutsceneScene()) { loadSceneText(world, text, dir); }
    GameObject& at(const std::string& path) { return objectAt(world, path); }
    // Each accessor looks its object up afresh and dereferences the component at once, so the
    // loaded scene must hold both.
    CutscenePlayer& player() { return *at("Cut").getComponent<CutscenePlayer>(); }
    Recorder& listener() { return *at("Listener").getComponent<Recorder>(); }
    float doorX() { return at("Door").transform().position().x; }
    Camera& camera() { return *at("MainCamera").getComponent<Camera>(); }
    // Starts the cut-scene and runs until `seconds` into it.
    void playTo(float seconds) {
        at("Cut").setActive(true);
        // The first frame after activation shows time 0, hence the extra one: playTo(1.f) runs 11
        // frames. Rounding keeps a quotient that falls just short of a whole number, as 1.2 / 0.1
        // may in floats, from losing a frame.
        runFrames(world, 1 + static_cast<int>(std::lround(seconds / step)), step);
    }

    // Members are destroyed in reverse order: the log capture goes first, then the world, and the
    // directory holding the scene file last.
    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(CutsceneTest, PlaysFromActivationToItsLongestTrackMovingSwitchingAndSignalling) {
    load();
    runFrames(world, 3, step);
    EXPECT_FALSE(player().isPlaying()) << "nothing plays before its object is switched on";
    // The length is known before playing starts; the door and camera tracks both end at 2 s.
    EXPECT_FLOAT_EQ(player().length(), 2.f);

    at("Cut").setActive(true);
    EXPECT_TRUE(player().isPlaying()) << "playing from the moment of activation";
    struct Moment {
        float time;
        float doorX;
        bool flash;
        int signals;
    };
    // The door covers 10 m in 2 s, so it stands at 5 times the time: 2 m at 0.4 s, 9.5 m at 1.9 s.
    // The flash is on at exactly 0.5 s and off again at exactly 1.5 s, so its start is included
    // and its end is not.
    for (const Moment& m :
         {Moment{0.f, 0.f, false, 0}, Moment{0.4f, 2.f, false, 0}, Moment{0.5f, 2.5f, true, 0},
          Moment{1.f, 5.f, true, 1}, Moment{1.5f, 7.5f, false, 1}, Moment{1.9f, 9.5f, false, 1}}) {
        SCOPED_TRACE(m.time);
        // One frame is always run, since even the moment at time 0 needs the first frame after
        // activation.
        runFrames(world, 1, step);
        // The small margin absorbs the error of adding up 0.1 in floats. Without it a time just
        // below the wanted one would cost another frame, and the door would be half a metre too
        // far.
        while (player().time() + 1e-4f < m.time)
            runFrames(world, 1, step);
        EXPECT_NEAR(doorX(), m.doorX, 1e-3f);
        EXPECT_EQ(at("Flash").activeSelf(), m.flash);
        EXPECT_EQ(listener().received, m.signals);
        EXPECT_TRUE(player().isPlaying());
    }
    // From 1.9 s this frame reaches 2 s, the full length.
    runFrames(world, 1, step);
    EXPECT_FALSE(player().isPlaying()) << "over at its length";
    runFrames(world, 5, step);
    EXPECT_NEAR(doorX(), 10.f, 1e-3f) << "the last pose holds";
    EXPECT_EQ(listener().received, 1) << "each signal once";
    EXPECT_TRUE(at("Cut").activeSelf()) << "the object stays on; the player has only stopped";
    EXPECT_TRUE(log.errors().empty() && log.warnings().empty());
}

TEST_F(CutsceneTest, KeysEaseIntoTheKeyThatNamesTheEase) {
    load(cutsceneScene("EaseInQuad"));
    playTo(1.f);
    // Half the time squared is a quarter, and a quarter of 10 m is 2.5 m; a linear key would give
    // 5 m.
    EXPECT_NEAR(doorX(), 2.5f, 1e-3f) << "halfway in time, a quarter of the way";
}

TEST_F(CutsceneTest, TheCameraDriverLetsThePlayingCutsceneSteerTheCameraOnlyWhileEnabled) {
    load();
    const Vec3 own = at("MainCamera").transform().position();
    playTo(1.f);
    expectNear(at("MainCamera").transform().position(), own);
    EXPECT_FLOAT_EQ(camera().fieldOfView, 60.f) << "a switched-off driver leaves the camera alone";

    at("MainCamera").getComponent<CutsceneCameraDriver>()->setEnabled(true);
    runFrames(world, 1, step);
    // One frame after 1 s the time is 1.1 s, which is 0.55 of the track: x is 5.5 and the field of
    // view 40 + 0.55 * 10 = 45.5.
    expectNear(at("MainCamera").transform().position(), Vec3(5.5f, 5.f, -10.f));
    EXPECT_NEAR(camera().fieldOfView, 45.5f, 1e-3f);
    const Vec3 forward = at("MainCamera").transform().rotation() * Vec3(0.f, 0.f, 1.f);
    // The point looked at moves too. At 1.1 s it is (5.5, 0, 0), seen from (5.5, 5, -10), which
    // leaves the direction (0, -5, 10).
    expectNear(forward, glm::normalize(Vec3(0.f, -5.f, 10.f)), 1e-3f);

    // Twelve frames from 1.1 s run well past the end at 2 s.
    runFrames(world, 12, step);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FLOAT_EQ(camera().fieldOfView, 60.f) << "its own field of view back once nothing steers";
    // Only the field of view goes back; the camera stays at the last position the track gave it.
    expectNear(at("MainCamera").transform().position(), Vec3(10.f, 5.f, -10.f));
}

TEST_F(CutsceneTest, SwitchingTheObjectOffStopsItAndOnAgainPlaysItFromTheStart) {
    load();
    playTo(1.2f);
    at("Cut").setActive(false);
    EXPECT_FALSE(player().isPlaying());
    runFrames(world, 3, step);
    // 1.2 s at 5 m/s is 6 m, and the three frames run while switched off add nothing.
    EXPECT_NEAR(doorX(), 6.f, 1e-3f) << "stopped where it was";
    // Switches the object on and runs the single frame that shows time 0, so the door jumps back
    // from 6 m to its first key.
    playTo(0.f);
    EXPECT_TRUE(player().isPlaying());
    EXPECT_NEAR(doorX(), 0.f, 1e-3f);
}

TEST_F(CutsceneTest, ACutsceneWithNoTracksWarnsOnceAndDoesNotPlay) {
    load(R"({"objects": [{"id": 1, "name": "Cut", "active": false,
                          "components": [{"type": "CutscenePlayer", "tracks": []}]}]})");
    // The second activation finds the same empty track list, yet the log must still hold one
    // warning after both.
    for (int i = 0; i < 2; ++i) {
        at("Cut").setActive(true);
        EXPECT_FALSE(player().isPlaying());
        runFrames(world, 2, step);
        at("Cut").setActive(false);
    }
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("no tracks"), std::string::npos) << log.warnings()[0];
}

struct BadTrackCase {
    const char* name;
    // JSON of the faulty track, placed after a valid one.
    const char* track;
    // Where the fault lies, relative to that track; empty means the track object itself.
    const char* pointer;
    // Only a part of the expected message, so the rest of its wording may change.
    const char* reason;
};

// Test names and failure messages show the case by its name.
void PrintTo(const BadTrackCase& c, std::ostream* out) {
    *out << c.name;
}

class CutsceneDataTest : public CutsceneTest, public ::testing::WithParamInterface<BadTrackCase> {};

TEST_P(CutsceneDataTest, IsRefusedAtLoadWithTheFileAndThePathOfTheFault) {
    const BadTrackCase c = GetParam();
    // Object 3 is there for the signal case: it exists but has no SignalReceiver.
    const std::string text = R"({"objects": [{"id": 1, "name": "Door"}, {"id": 3, "name": "Plain"},
      {"id": 2, "name": "Cut", "components": [{"type": "CutscenePlayer", "tracks": [
        {"track": "activation", "object": "#1"}, )" +
                             std::string(c.track) + "]}]}]}";
    try {
        load(text);
        // Reached only if the load did not throw. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(e.file.find("scene.json"), std::string::npos) << e.what();
        // The numbers in the path count array places from 0, not ids: "Cut" is the third object,
        // and the faulty track the second in its list.
        EXPECT_EQ(e.pointer, std::string("/objects/2/components/0/tracks/1") + c.pointer) << e.what();
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.what();
    }
}

// Where a required member is missing, the expected path ends at the object that should hold it, as
// with "/keys/0" for a key without a position. Where a member has a bad value, the path ends at
// that member.
INSTANTIATE_TEST_SUITE_P(
    Faults, CutsceneDataTest,
    ::testing::Values(
        BadTrackCase{"MissingObject", R"({"track": "activation", "object": "#99"})", "/object", "99"},
        BadTrackCase{"NoObject", R"({"track": "transform", "keys": [{"time": 0, "position": [0, 0, 0]}]})",
                     "", "object"},
        BadTrackCase{"UnknownKind", R"({"track": "sound", "object": "#1"})", "/track", "unknown track"},
        BadTrackCase{"KeysOutOfOrder",
                     R"({"track": "transform", "object": "#1", "keys": [{"time": 1, "position": [0, 0, 0]},
                                                                        {"time": 0.5, "position": [1, 0, 0]}]})",
                     "/keys/1/time", "time order"},
        BadTrackCase{"KeyWithoutPosition", R"({"track": "camera", "keys": [{"time": 0}]})", "/keys/0",
                     "position"},
        BadTrackCase{"UnknownEase",
                     R"({"track": "transform", "object": "#1", "keys": [{"time": 0, "position": [0, 0, 0],
                                                                         "ease": "Bouncy"}]})",
                     "/keys/0/ease", "Bouncy"},
        BadTrackCase{"ReceiverWithoutReceiver",
                     R"({"track": "signal", "receiver": "#3", "signals": [{"time": 0, "name": "x"}]})",
                     "/receiver", "SignalReceiver"},
        BadTrackCase{"ActivationEndsBeforeItStarts",
                     R"({"track": "activation", "object": "#1", "from": 2, "to": 1})", "/to", "before"}),
    [](const ::testing::TestParamInfo<BadTrackCase>& info) { return std::string(info.param.name); });

} // namespace
