/*
 * Checks that a recorded run can be played again frame by frame with the same result, and that
 * broken recordings and clashing flags are refused. Most tests run the game binary in a temporary
 * directory, where one run leaves files such as run.json for the next, so the order of the runs
 * matters. World hashes printed at intervals, or a dump of the objects, tell whether two runs
 * agree. The others call the recorder, the recording parser or the command line parser directly.
 */
#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/InputRecording.h"
#include "app/ReplayRunner.h"
#include "platform/core/World.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::hashLines;
using testing_support::Outcome;
using testing_support::readText;
using testing_support::runBinary;
using testing_support::sourceDir;
using testing_support::TempDir;

// A short harbour run with every kind of step the hero is played with.
const char* harbourSteps = R"([
  {"time": 0.5, "slide": "Canvas/Controls/PlayerSlider", "value": 0},
  {"time": 4.0, "axis": "Vertical", "value": 1},
  {"frame": 200, "axis": "Vertical", "value": 0},
  {"time": 8, "slide": "Canvas/Controls/PlayerSlider", "value": 0.5},
  {"time": 12, "press": "Canvas/Controls/UpButton"},
  {"time": 13, "release": "Canvas/Controls/UpButton"},
  {"time": 14, "pressKey": "Q"}
])";

// Gives each test its own directory with steps.json already in it. record() has to come before
// replay(), which reads the run.json that record() leaves there.
class RecordReplayTest : public testing::Test {
protected:
    // Plays 16 seconds of scene 1 at level 1 and prints a hash every 60 frames. Extra flags go at
    // the end of the list.
    Outcome record(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"--headless", "--scene",    "1",          "--level",      "1",
                                      "--seconds",  "16",         "--scenario", "steps.json",   "--record",
                                      "run.json",   "--data-dir", "data",       "--hash-every", "60"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runBinary(dir, args);
    }
    // Uses the same hash interval as record(), so the two lists of hashes can be compared entry by
    // entry. The seed, scene and settings are not passed, as they come from the recording.
    Outcome replay(const std::string& file = "run.json") {
        return runBinary(dir, {"--replay", file, "--hash-every", "60"});
    }

    TempDir dir;
    // Initialised for its side effect of writing the file. It uses dir, and members are
    // initialised in order of declaration, so it must stay below dir.
    fs::path steps = dir.write("steps.json", harbourSteps);
};

TEST_F(RecordReplayTest, ARecordedRunReplaysToTheSameHashesTwiceAndAsItRan) {
    const Outcome recorded = record({"--seed", "42"});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const json file = json::parse(readText(dir.path() / "run.json"));
    EXPECT_EQ(file["seed"], 42);
    EXPECT_EQ(file["settings"]["CurrLevel"], 1) << "the start the run had";
    // 480 frames over 16 seconds is 30 frames a second, which the frame numbers below build on.
    EXPECT_EQ(InputRecording::fromJson(file, "run.json").frameCount(), 480u);
    ASSERT_EQ(file["inputs"].size(), 7u);
    // 0.5 s at 30 frames a second is frame 15.
    EXPECT_EQ(file["inputs"][0]["frame"], 15) << "a timed step is kept with the frame it ran in";
    EXPECT_EQ(file["inputs"][2]["frame"], 200);

    const Outcome first = replay();
    const Outcome second = replay();
    ASSERT_EQ(first.code, 0) << first.err;
    // 480 frames with a hash every 60 give 8. Without this count, two empty lists would pass as
    // equal.
    EXPECT_EQ(hashLines(first.out).size(), 8u);
    EXPECT_EQ(hashLines(first.out), hashLines(second.out));
    EXPECT_EQ(hashLines(first.out), hashLines(recorded.out)) << "the replay is the run itself";
    EXPECT_THAT(first.out, testing::Not(HasSubstr("error")));
}

// The counterpart of the test above: equal hashes mean something only if a changed run gives
// different ones. One recording is edited in two ways, each changing a single value.
TEST_F(RecordReplayTest, TheHashSeesADifferentInputAndADifferentSeed) {
    ASSERT_EQ(record().code, 0);
    const std::vector<std::string> base = hashLines(replay().out);
    json file = json::parse(readText(dir.path() / "run.json"));
    EXPECT_EQ(file["seed"], engine::Random::defaultSeed) << "without --seed, the fixed default";

    json otherInput = file;
    otherInput["inputs"][1]["value"] = -1; // the joystick pulled back instead of pushed
    dir.write("input.json", otherInput.dump());
    json otherSeed = file;
    otherSeed["seed"] = 7;
    dir.write("seed.json", otherSeed.dump());
    for (const char* variant : {"input.json", "seed.json"}) {
        SCOPED_TRACE(variant);
        const std::vector<std::string> changed = hashLines(replay(variant).out);
        // With equal counts, back() is the hash of the same frame in both runs. Earlier hashes may
        // well agree: the edited axis step comes at 4 s, frame 120, after the hash at frame 60.
        ASSERT_EQ(changed.size(), base.size());
        EXPECT_NE(changed.back(), base.back());
    }
}

TEST_F(RecordReplayTest, AReplayLeavesThePlayersSavedSettingsAlone) {
    ASSERT_EQ(record().code, 0);
    // The recording started with CurrLevel 1 and the store now holds 3, so a replay that wrote its
    // own settings there would show in the value read back.
    ASSERT_EQ(runBinary(dir, {"settings", "set", "CurrLevel", "3", "--data-dir", "data"}).code, 0);
    const std::string before = readText(dir.path() / "data" / "formshift.log");
    ASSERT_EQ(replay().code, 0);
    EXPECT_EQ(runBinary(dir, {"settings", "get", "CurrLevel", "--data-dir", "data"}).out, "3\n");
    // Compared byte for byte, which also catches a replay that appends to the log without changing
    // the value.
    EXPECT_EQ(readText(dir.path() / "data" / "formshift.log"), before);
}

// The window's side: its devices go through the recorder, and the recording replays the same world.
TEST(InputRecorderTest, PointerEventsOnTheMenuReplayToTheSameWorld) {
    TempDir dir;
    {
        // The inner block ends the recorder, the world and the store before the binary replays the
        // file, so the replay has nothing but menu.json to go by.
        engine::SettingsStore store;
        // The store is filled and the random numbers are seeded before the scene loads, so the
        // scene starts from known values.
        store.setInt("FirstTime", 100);
        engine::World world(&store);
        world.random().seed(5);
        world.scenes().setDataRoot(sourceDir());
        InputRecorder recorder(world, "Main Menu", std::nullopt);
        world.scenes().loadNow("Main Menu");
        recorder.setScreenSize({1280.f, 720.f});
        // Tick and endFrame() go in pairs with the same time: the first plays the frame, the
        // second closes it in the recording. Inputs given between two calls belong to the frame
        // that the next call plays.
        const auto frame = [&](float seconds) {
            world.tick(seconds);
            recorder.endFrame(seconds);
        };
        for (int i = 0; i < 5; ++i)
            frame(1.f / 60.f);
        // "Play" at the middle of the screen, a little above it.
        recorder.pointerMove({640.f, 290.f});
        // Down and up are a frame apart, so the world sees the pointer held for one tick before it
        // is let go.
        recorder.pointerDown({640.f, 290.f});
        frame(1.f / 30.f); // frame times may differ, as a window's do
        recorder.pointerUp({640.f, 290.f});
        recorder.setAxis("Horizontal", 0.f);
        recorder.setAxis("Horizontal", 0.f); // unchanged: not kept twice
        frame(1.f / 60.f);
        // Makes sure the tap worked in the live run; otherwise the check on the replay would say
        // nothing about the recording.
        ASSERT_TRUE(testing_support::objectAt(world, "Canvas/LevelSelectionPanel").activeSelf());
        for (int i = 0; i < 10; ++i)
            frame(1.f / 60.f);
        ASSERT_TRUE(recorder.recording().write(dir.path() / "menu.json", std::cerr));
        // Screen size, move, down, up and one axis value make 5; the repeated axis value adds
        // none.
        EXPECT_EQ(recorder.recording().inputs.size(), 5u);
        // The runs are 5 frames of 1/60 s, 1 of 1/30 s, then 1 + 10 of 1/60 s. Equal times are
        // joined only while they follow each other.
        EXPECT_EQ(recorder.recording().frameTimes.size(), 3u) << "run-length coded";
    }
    const Outcome replayed = runBinary(dir, {"--replay", "menu.json", "--dump", "dump.json"});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    const json dump = json::parse(readText(dir.path() / "dump.json"));
    const auto panel = std::ranges::find(dump["objects"], json("Canvas/LevelSelectionPanel"),
                                         [](const json& object) { return object["path"]; });
    // The iterator is dereferenced next, so a panel absent from the dump has to end the test here.
    ASSERT_NE(panel, dump["objects"].end());
    EXPECT_TRUE((*panel)["activeSelf"].get<bool>()) << "the replayed tap pressed Play";
    // 5 + 1 + 1 + 10 frames, as played above.
    EXPECT_EQ(dump["frameCount"], 17);
}

TEST(InputRecordingTest, ABrokenRecordingIsRefusedNamingThePlace) {
    TempDir dir;
    const std::string good =
        R"({"format": "formshift input recording", "version": 1, "seed": 1, "scene": "0", "settings": {},
            "frameTimes": [[10, 0.02]], "inputs": [{"frame": 2, "axis": "Vertical", "value": 1}]})";
    // The base must load as it stands, or each case below could be refused for a fault they all
    // share.
    ASSERT_NO_THROW(InputRecording::fromJson(json::parse(good), "good.json"));
    // Each edit breaks one thing, and the expected pointer shows which check caught it. With a
    // frame count of 0 the input at frame 2 is out of range as well, yet the error names
    // /frameTimes/0/0, so that fault is the one reported.
    const struct {
        const char* edit; // a JSON merge patch on the good recording
        const char* where;
    } cases[] = {
        {R"({"format": "something else"})", "/format"},
        {R"({"version": 2})", "/version"},
        {R"({"seed": -1})", "/seed"},
        {R"({"scene": ""})", "/scene"},
        {R"({"settings": {"CurrLevel": "two"}})", "/settings/CurrLevel"},
        {R"({"frameTimes": [[0, 0.02]]})", "/frameTimes/0/0"},
        {R"({"frameTimes": [[10, 0]]})", "/frameTimes/0/1"},
        {R"({"frameTimes": [[100000001, 0.02]]})", "/frameTimes/0/0"},
        {R"({"inputs": [{"frame": 12, "axis": "Vertical", "value": 1}]})", "/inputs/0/frame"},
        {R"({"inputs": [{"frame": 3, "click": "A"}, {"frame": 2, "click": "B"}]})", "/inputs/1/frame"},
        {R"({"inputs": [{"frame": 1, "pointerDown": [1]}]})", "/inputs/0/pointerDown"},
        {R"({"inputs": [{"frame": 1, "fly": "away"}]})", "/inputs/0"},
        {R"({"inputs": [{"frame": 1, "safeArea": [0, 0, 72]}]})", "/inputs/0/safeArea"},
        {R"({"inputs": [{"frame": 1, "pointerHeld": true}]})", "/inputs/0/pointerHeld"},
        {R"({"inputs": [{"frame": 1, "holdButton": "UpButton"}]})", "/inputs/0/down"},
        {R"({"inputs": [{"frame": 1, "moveSlider": "PlayerSlider", "value": "half"}]})", "/inputs/0/value"},
        {R"({"inputs": [{"frame": 1, "clickButton": ""}]})", "/inputs/0/clickButton"},
        {R"({"startInputs": [{"axis": "Vertical", "value": 1}]})", "/startInputs/0"},
        {R"({"startInputs": [{"screenSize": [0]}]})", "/startInputs/0/screenSize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        json broken = json::parse(good);
        // A merge patch merges objects key by key but replaces arrays whole. An edit of "inputs"
        // therefore drops the good input, while an edit of "settings" adds a key to the empty
        // object.
        broken.merge_patch(json::parse(c.edit));
        dir.write("broken.json", broken.dump());
        const Outcome run = runBinary(dir, {"--replay", "broken.json"});
        EXPECT_EQ(run.code, 3);
        EXPECT_THAT(run.err, HasSubstr("broken.json: at " + std::string(c.where)));
    }
    // A file that is not there ends with the same code as one with bad contents.
    const Outcome missing = runBinary(dir, {"--replay", "nowhere.json"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_THAT(missing.err, HasSubstr("nowhere.json"));
}

TEST(InputRecordingTest, AnInputOnTheLastRecordedFrameIsKeptAndOneAfterItRefused) {
    // Ten frames: 0 to 9.
    const auto withInputAt = [](int frame) {
        // The runs of 4 and 6 frames add up to 10, and frame 9 lies in the second run, so the
        // limit has to come from the sum and not from a single entry.
        return json::parse(R"({"format": "formshift input recording", "version": 1, "seed": 1, "scene": "0",
            "settings": {}, "frameTimes": [[4, 0.02], [6, 0.03]],
            "inputs": [{"frame": )" +
                           std::to_string(frame) + R"(, "axis": "Vertical", "value": 1}]})");
    };
    const InputRecording last = InputRecording::fromJson(withInputAt(9), "last.json");
    ASSERT_EQ(last.inputs.size(), 1u);
    EXPECT_EQ(last.inputs[0].at("frame"), 9);
    // Frame 10 equals the frame count and is the first one outside, since frames count from 0.
    EXPECT_THROW(InputRecording::fromJson(withInputAt(10), "after.json"), engine::SceneError);
}

// Only parses, so none of the files named here need to exist. The accepted rows matter as much as
// the others: they keep a new check from refusing flags that go together.
TEST(RecordReplayCommandLineTest, FlagsAreCheckedAndAReplayTakesNoRunOfItsOwn) {
    // The seed 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned value, and must still
    // be taken. "./s.json" and "s.json" are two spellings of one file, so comparing the raw text
    // would miss the clash.
    const struct {
        std::vector<std::string> args;
        const char* problem; // empty: accepted
    } cases[] = {
        {{"--replay", "r.json", "--hash-every", "30", "--dump", "d.json"}, ""},
        {{"--headless", "--scene", "1", "--record", "r.json", "--seed", "18446744073709551615"}, ""},
        {{"--replay", "r.json", "--scene", "1"}, "--scene is not used with --replay"},
        {{"--replay", "r.json", "--headless"}, "--headless is not used with --replay"},
        {{"--replay", "r.json", "--data-dir", "x"}, "--data-dir is not used with --replay"},
        {{"--headless", "--scene", "1", "--hash-every", "0"},
         "--hash-every needs a whole number of at least 1"},
        {{"--headless", "--scene", "1", "--seed", "-3"}, "--seed needs a whole number of at least 0"},
        {{"--headless", "--scene", "1", "--record", ""}, "--record needs a non-empty value"},
        {{"--record", "r.json"}, ""},
        {{"--record", "r.json", "--frames", "300", "--seed", "4", "--hash-every", "30", "--size", "800x600"},
         ""},
        {{"--record", "r.json", "--dump", "d.json"}, "--dump is only used with --headless"},
        {{"--record", "s.json", "--scenario", "./s.json"}, "--record and --scenario name the same file"},
        {{"--headless", "--scene", "1", "--record", "d.json", "--dump", "d.json"},
         "--record and --dump name the same file"},
        {{"--record", "shot.png", "--screenshot", "shot.png"},
         "--record and --screenshot name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        if (*c.problem == '\0') {
            EXPECT_TRUE(parsed.options) << parsed.error;
        } else {
            EXPECT_FALSE(parsed.options);
            // The problem is matched as a part of the error, so text around it may change without
            // breaking the row.
            EXPECT_THAT(parsed.error, HasSubstr(c.problem));
        }
    }
}

} // namespace
} // namespace app

namespace app {
namespace {

// The same steps end a headless run and a replay of them alike: what cannot run is 3, what cannot
// be written is 1, with the same message.
TEST(RecordReplayExitTest, AReplayExitsAsTheHeadlessRunItReplays) {
    // The step goes into both the scenario and the recording, while the extra flags go on both
    // command lines, so each case describes one event seen by two kinds of run.
    const struct {
        const char* name;
        const char* step; // at frame 2; empty: none
        std::vector<std::string> extra;
        int code;
        const char* says;
    } cases[] = {
        {"a step that plays", R"({"axis": "Vertical", "value": 1})", {}, 0, ""},
        {"a step on a missing object", R"({"setPosition": "Nowhere", "value": [0, 0, 0]})", {}, 3, "Nowhere"},
        {"a dump step to an unwritable file",
         R"({"dump": "missing/step.json"})",
         {},
         1,
         "1 dump step(s) could not be written"},
        {"an unwritable dump",
         "",
         {"--dump", "missing/end.json"},
         1,
         "cannot write the dump file missing/end.json ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        json steps = json::array();
        // Ten frames of about 1/30 s in scene 0, to match the --frames 10 and --scene 0 of the
        // headless command.
        json recording = json::parse(
            R"({"format": "formshift input recording", "version": 1, "seed": 1, "scene": "0", "settings": {},
                "frameTimes": [[10, 0.0333333]], "inputs": []})");
        // An empty text is not JSON and would make parse() throw; such a case leaves both lists
        // empty.
        if (*c.step != '\0') {
            json step = json::parse(c.step);
            step["frame"] = 2;
            steps.push_back(step);
            recording["inputs"].push_back(step);
        }
        dir.write("steps.json", steps.dump());
        // Neither file puts a "missing" directory beside it, which is why the dumps aimed there
        // cannot be written.
        dir.write("run.json", recording.dump());
        std::vector<std::string> headless{"--headless", "--scene",    "0",          "--frames", "10",
                                          "--scenario", "steps.json", "--data-dir", "data"};
        std::vector<std::string> replay{"--replay", "run.json"};
        headless.insert(headless.end(), c.extra.begin(), c.extra.end());
        replay.insert(replay.end(), c.extra.begin(), c.extra.end());
        for (const auto& args : {headless, replay}) {
            // The first argument is --headless or --replay, enough to tell which of the two runs
            // failed.
            SCOPED_TRACE(args[0]);
            const Outcome run = runBinary(dir, args);
            EXPECT_EQ(run.code, c.code) << run.err;
            // An empty text is found in any string, so the case that plays through is judged by
            // its code alone.
            EXPECT_THAT(run.err, HasSubstr(c.says));
        }
    }
}

} // namespace
} // namespace app
