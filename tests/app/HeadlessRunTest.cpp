/*
 * Runs scenes without a window and checks exit codes, both output streams, the log file, the
 * stored settings and the dumped scene. The first fixture starts the built program as a separate
 * process, so one run can hand state to the next only through files such as those in the data
 * directory. The second calls HeadlessRunner inside the test process, which lets scenes use
 * classes that exist only in the tests. Exit code 0 means the run succeeded, 1 that an output file
 * could not be written, 2 wrong usage and 3 an unusable input file.
 */
#include "app/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "support/BinaryRun.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace {

// Changes the game's target frame rate, as the options screen does.
class RateSwitch : public engine::Behaviour {
public:
    void SetRate(int rate) { world().clock().setTargetFrameRate(rate); }
    // Gives the method the name by which a scenario step finds it, as in "RateSwitch.SetRate".
    static void reflect(engine::ClassBuilder<RateSwitch>& c) { c.method("SetRate", &RateSwitch::SetRate); }
};

} // namespace

// Makes the type known by name, so that a scene file can list it as a component.
ENGINE_REGISTER(RateSwitch)

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::TempDir;

using testing_support::Outcome;
using testing_support::readText;
using testing_support::runBinary;

// A small scene with one case of each kind the dump has to tell apart: a child placed relative to
// its parent, an object switched off itself, and an active object under an inactive parent.
// "Inside" has no id, which is allowed as nothing refers to it.
const char* tinyScene = R"({"name": "Tiny", "objects": [
  {"id": 1, "name": "Levels", "position": [1, 2, 3], "components": [{"type": "LevelManager"}],
   "children": [{"id": 2, "name": "Bar", "active": false, "position": [0, 0, 5],
                 "components": [{"type": "Image", "color": [0.5, 0, 0, 1], "fillAmount": 0.25, "sprite": "bar"}]}]},
  {"id": 3, "name": "Off", "active": false, "children": [{"name": "Inside"}]}
]})";

// Relative file names in the arguments, such as "tiny.json" and "dump.json", refer to files in the
// temporary folder that is passed to runBinary.
class HeadlessRunTest : public testing::Test {
protected:
    // Names the directory without creating it, and a later test relies on it being absent until
    // the program makes it.
    fs::path data() const { return dir.path() / "data"; }
    // Returns the raw output of a second process, so the value still has its newline and expected
    // strings look like "2\n".
    std::string setting(const std::string& key) {
        return runBinary(dir, {"settings", "get", key, "--data-dir", data()}).out;
    }

    TempDir dir;
    // The initializer writes through dir, so dir has to be declared first.
    fs::path scene = dir.write("tiny.json", tinyScene);
};

TEST_F(HeadlessRunTest, RunsASceneFileLogsToStandardOutputAndTheLogFileAndDumpsTheScene) {
    // Stores a value with one process for the next one to read, which shows that settings survive
    // on disk.
    ASSERT_EQ(runBinary(dir, {"settings", "set", "LevelsUnlocked", "4", "--data-dir", data()}).code, 0);
    const Outcome run = runBinary(dir, {"--headless", "--scene", "tiny.json", "--frames", "5", "--fps", "60",
                                        "--data-dir", data(), "--dump", "dump.json"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The level manager writes the unlocked levels when it starts.
    EXPECT_EQ(run.out, "4\n");
    EXPECT_EQ(readText(data() / "formshift.log"), "4\n");

    const std::string text = readText(dir.path() / "dump.json");
    // Checked as text before parsing, because the key order and the indentation are lost once the
    // JSON is parsed.
    EXPECT_THAT(text, StartsWith("{\n  \"frameCount\": 5,\n"));
    const json dump = json::parse(text);
    // A scene opened by file path has no place in the build list, hence the index -1.
    EXPECT_EQ(dump["scene"], json::parse(R"({"name": "Tiny", "index": -1})"));
    // Five frames at 60 per second take 5/60, about 0.083 seconds.
    EXPECT_NEAR(dump["time"].get<double>(), 5.0 / 60.0, 1e-6);
    // Positions are in scene space: the bar sits at {0, 0, 5} under a parent at {1, 2, 3}, which
    // gives {1, 2, 8}. "Off/Inside" is active itself but not in the scene, because its parent is
    // off. Parents come before their children.
    const struct {
        const char* path;
        bool activeSelf;
        bool activeInScene;
        std::vector<float> position;
        const char* components;
    } expected[] = {
        {"Levels", true, true, {1, 2, 3}, R"([{"type": "LevelManager", "enabled": true, "fields": {}}])"},
        {"Levels/Bar",
         false,
         false,
         {1, 2, 8},
         R"([{"type": "Image", "fields": {"color": [0.5, 0, 0, 1], "fillAmount": 0.25, "enabled": true,
                                          "sprite": "bar"}}])"},
        {"Off", false, false, {0, 0, 0}, "[]"},
        {"Off/Inside", true, false, {0, 0, 0}, "[]"},
    };
    const json& objects = dump["objects"];
    // Has to stop the test on a mismatch, since the loop uses the dump's size to index the
    // expected rows.
    ASSERT_EQ(objects.size(), std::size(expected));
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(objects[i]["path"], expected[i].path);
        EXPECT_EQ(objects[i]["activeSelf"], expected[i].activeSelf);
        EXPECT_EQ(objects[i]["activeInScene"], expected[i].activeInScene);
        EXPECT_EQ(objects[i]["position"].get<std::vector<float>>(), expected[i].position);
        EXPECT_EQ(objects[i]["components"], json::parse(expected[i].components));
    }
}

TEST_F(HeadlessRunTest, LevelOptionStoresTheLevelByTheLevelSelectionsRule) {
    // Each row lists the settings stored beforehand and the CurrLevel expected after a run with
    // --level 2. The last row starts from 3 with only 1 unlocked, so the 2 is not stored and the 3
    // stays.
    const struct {
        std::vector<std::pair<std::string, std::string>> before;
        std::string expected;
    } cases[] = {
        {{}, "2\n"},
        {{{"CurrLevel", "1"}, {"LevelsUnlocked", "1"}}, "2\n"},
        // The stored level is above the unlocked ones, so the selection would not store either.
        {{{"CurrLevel", "3"}, {"LevelsUnlocked", "1"}}, "3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before));
        // Clears what the previous case stored, so that each one starts without settings.
        fs::remove_all(data());
        for (const auto& [key, value] : c.before)
            ASSERT_EQ(runBinary(dir, {"settings", "set", key, value, "--data-dir", data()}).code, 0);
        const Outcome run = runBinary(
            dir, {"--headless", "--scene", scene, "--level", "2", "--frames", "1", "--data-dir", data()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(setting("CurrLevel"), c.expected);
    }
}

TEST_F(HeadlessRunTest, ScenarioCallsMethodsSendsMessagesAndSetsKeys) {
    // Starting from nothing, the call at frame 0 raises the unlocked levels to 1 and the message
    // at frame 2 raises them to 2. The step at 0.1 seconds falls inside the run, as four frames at
    // the default 30 per second last about 0.13 seconds. The last step names an object that the
    // scene lacks.
    dir.write("steps.json", R"([
      {"frame": 0, "call": "LevelManager.UnlockNextLevel"},
      {"time": 0.1, "set": "Volume", "value": 7},
      {"frame": 1, "call": "LevelManager.setLevel", "arg": 1},
      {"frame": 2, "message": "UnlockNextLevel", "object": "Levels"},
      {"frame": 2, "call": "LevelManager.UnlockNextLevel", "object": "Ghost"}
    ])");
    const Outcome run = runBinary(dir, {"--headless", "--scene", scene, "--frames", "4", "--data-dir", data(),
                                        "--scenario", "steps.json"});
    // A step whose object is missing is logged by its zero-based position, here /4, and the run
    // still succeeds. An unknown class in a step is refused instead, as the next test shows.
    EXPECT_EQ(run.code, 0) << run.err;
    // The frame-0 step runs before the level manager's start, which prints the unlocked levels.
    EXPECT_EQ(run.out, "1\nerror: scenario: step /4: no object \"Ghost\"\n");
    EXPECT_EQ(runBinary(dir, {"settings", "list", "--data-dir", data()}).out,
              "CurrLevel=1\nLevelsUnlocked=2\nVolume=7\n");
}

TEST_F(HeadlessRunTest, UnusableFilesExitWithThreeNamingTheFileAndThePlace) {
    const fs::path unknownType = dir.write(
        "unknown.json", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Nope"}]}]})");
    const fs::path dangling = dir.write("dangling.json", R"({"objects": [
      {"id": 1, "name": "A", "components": [{"type": "RewardedStars", "playerhealth": "#9"}]},
      {"id": 2, "name": "B"}]})");
    const fs::path badSteps = dir.write("steps.json", R"([{"frame": 0, "call": "Nope.Go"}])");
    const fs::path root = dir.path() / "root";
    // The build list names tiny.json, but no such file is written under this root; the two cases
    // that use the list fail while looking up the scene, before it would be opened.
    dir.write("root/scenes/build.json", R"({"scenes": [{"name": "Tiny", "file": "tiny.json"}]})");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {{"--scene", unknownType},
         {},
         unknownType.string() + ": at /objects/0/components/0/type: unknown "
                                "component type \"Nope\"\n"},
        {{"--scene", dangling},
         {},
         dangling.string() +
             ": at /objects/0/components/0/playerhealth: dangling reference #9: no object with id 9\n"},
        {{"--scene", "missing.json"}, {}, "missing.json: cannot be opened\n"},
        {{"--scene", scene, "--scenario", badSteps},
         {},
         badSteps.string() + ": at /0/call: unknown class \"Nope\"\n"},
        {{"--scene", "Nope"},
         {"FORMSHIFT_DATA=" + root.string()},
         (root / "scenes" / "build.json").string() + ": no scene named \"Nope\"\n"},
        {{"--scene", "3"},
         {"FORMSHIFT_DATA=" + root.string()},
         (root / "scenes" / "build.json").string() + ": no scene at build index 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The arguments that all cases share come first, so each row holds only what makes it
        // fail.
        std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runBinary(dir, args, c.env);
        EXPECT_EQ(run.code, 3);
        // Compared in full: the file, the place inside it as a JSON pointer where there is one,
        // and the reason.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(HeadlessRunTest, WrongUsageExitsWithTwoBeforeTouchingTheDataDirectory) {
    const Outcome run = runBinary(dir, {"--headless", "--scene", scene, "--fps", "45", "--data-dir", data()});
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.err, StartsWith("formshift: --fps must be 30 or 60, got '45'\nusage: formshift"));
    EXPECT_EQ(run.out, "");
    // The directory must not even be created, which shows that the arguments are checked before
    // any file is set up.
    EXPECT_FALSE(fs::exists(data()));
}

TEST_F(HeadlessRunTest, BuildListScenesComeFromTheDataRootByNameOrIndex) {
    const fs::path root = dir.path() / "root";
    dir.write(
        "root/scenes/build.json",
        R"({"scenes": [{"name": "First", "file": "first.json"}, {"name": "Tiny", "file": "tiny.json"}]})");
    dir.write("root/scenes/first.json",
              R"({"objects": [{"name": "Menu", "components": [{"type": "LevelManager"}]}]})");
    dir.write("root/scenes/tiny.json", tinyScene);
    const std::string useRoot = "FORMSHIFT_DATA=" + root.string();
    // The index counts from 0, so "1" is the second entry and names the same scene as "Tiny".
    for (const char* which : {"Tiny", "1"}) {
        SCOPED_TRACE(which);
        const Outcome run = runBinary(
            dir,
            {"--headless", "--scene", which, "--frames", "1", "--data-dir", data(), "--dump", "dump.json"},
            {useRoot});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(json::parse(readText(dir.path() / "dump.json"))["scene"],
                  json::parse(R"({"name": "Tiny", "index": 1})"));
    }

    // Without arguments the game runs the first scene of the build list, with the default data directory.
    // With no display to open a window on (the variables are emptied so a desktop's window never opens
    // here), the game says so and runs the main menu headless instead.
    const Outcome play = runBinary(dir, {},
                                   {useRoot, "XDG_DATA_HOME=" + (dir.path() / "xdg").string(),
                                    "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(play.code, 0) << play.err;
    EXPECT_THAT(play.err, HasSubstr("running the main menu (scene 0) headless for 10 seconds"));
    // The level manager of the first scene prints the unlocked levels, and 0 is the value when
    // nothing has been stored yet.
    EXPECT_EQ(play.out, "0\n");
    EXPECT_EQ(readText(dir.path() / "xdg" / "formshift" / "formshift.log"), "0\n");

    // Without FORMSHIFT_DATA the nearest folder above the program with a build list is the root.
    fs::create_directories(root / "bin");
    std::error_code linkError;
    // The program has to sit in root/bin for the search upwards from its folder to reach this
    // root. A hard link cannot cross file systems, so a copy is made when linking fails.
    fs::create_hard_link(FORMSHIFT_BINARY, root / "bin" / "formshift", linkError);
    if (linkError) fs::copy_file(FORMSHIFT_BINARY, root / "bin" / "formshift");
    const Outcome moved = runBinary(
        dir, {"--headless", "--scene", "1", "--frames", "1", "--data-dir", data(), "--dump", "dump.json"}, {},
        root / "bin" / "formshift");
    EXPECT_EQ(moved.code, 0) << moved.err;
    EXPECT_EQ(json::parse(readText(dir.path() / "dump.json"))["scene"]["name"], "Tiny");
}

// In-process runs, for scenes with test-only classes.
class HeadlessRunnerTest : public testing::Test {
protected:
    // The dump is a null JSON value when the run left no dump file.
    struct Result {
        int code;
        std::string err;
        json dump;
    };

    // Takes the options by value and fills in only the scene and dump that the caller left empty,
    // so one Options object can be reused and nothing set here leaks back. The scene is written
    // from sceneText at the moment of the call, so a test must change sceneText before calling
    // this.
    Result run(Options options, const std::string& steps = {}) {
        options.mode = Mode::Headless;
        if (options.scene.empty()) options.scene = dir.write("scene.json", sceneText).string();
        options.dataDir = dir.path() / "data";
        if (options.dump.empty()) options.dump = dir.path() / "dump.json";
        if (!steps.empty()) options.scenario = dir.write("steps.json", steps);
        // Removes the dump of an earlier run, which could otherwise be read as the result of a run
        // that wrote none. The check for a regular file leaves a dump path that is a directory
        // alone.
        if (fs::is_regular_file(options.dump)) fs::remove(options.dump);
        std::ostringstream err;
        const int code = HeadlessRunner(options, testing_support::sourceDir()).run(err);
        const std::string text = fs::is_regular_file(options.dump) ? readText(options.dump) : "";
        return {code, err.str(), text.empty() ? json() : json::parse(text)};
    }

    TempDir dir;
    std::string sceneText = R"({"objects": [{"name": "R", "components": [{"type": "Recorder", "label": "R"},
                                                                         {"type": "RateSwitch"}]}]})";
};

TEST_F(HeadlessRunnerTest, LengthComesFromFramesOrSecondsAtTheFixedOrTargetRate) {
    const std::string switchAtFrame10 = R"([{"frame": 10, "call": "RateSwitch.SetRate", "arg": 60}])";
    // Frame counts come from seconds times rate, rounded up: 0.11 seconds at 30 is 3.3, so 4
    // frames. When the rate changes at frame 10, the count stays 1.0 x 30 = 30, but ten frames
    // last 1/30 and twenty 1/60, about 0.67 seconds in all.
    const struct {
        const char* name;
        std::optional<int> frames;
        std::optional<double> seconds;
        std::optional<int> fps;
        std::string steps;
        uint64_t frameCount;
        double time;
    } cases[] = {
        {"frames at the target rate", 7, {}, {}, {}, 7, 7 / 30.0},
        {"frames at a fixed rate", 7, {}, 60, {}, 7, 7 / 60.0},
        {"seconds at a fixed rate", {}, 0.5, 60, {}, 30, 0.5},
        {"seconds at the target rate", {}, 0.1, {}, {}, 3, 0.1},
        {"a part frame counts whole", {}, 0.11, {}, {}, 4, 4 / 30.0},
        // 4.15 x 60 is 249.00000000000003 in doubles.
        {"rounding does not add a frame", {}, 4.15, 60, {}, 249, 4.15},
        {"default length", {}, {}, {}, {}, 300, 10.0},
        {"default length at a fixed rate", {}, {}, 60, {}, 600, 10.0},
        // The count is fixed at the start; the step follows the target rate frame by frame.
        {"the target rate changes", {}, 1.0, {}, switchAtFrame10, 30, 10 / 30.0 + 20 / 60.0},
        {"a fixed rate ignores the target rate", {}, 1.0, 30, switchAtFrame10, 30, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.frames = c.frames;
        options.seconds = c.seconds;
        options.fps = c.fps;
        const Result result = run(options, c.steps);
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.dump["frameCount"].get<uint64_t>(), c.frameCount);
        EXPECT_NEAR(result.dump["time"].get<double>(), c.time, 1e-4);
    }
}

TEST_F(HeadlessRunnerTest, StepsDueAtAFrameRunBeforeThatFramesHooks) {
    // The log is shared by the whole process, so entries from earlier tests have to go first.
    testing_support::hookLog().clear();
    Options options;
    options.frames = 2;
    const Result result =
        run(options, R"([{"frame": 0, "call": "Recorder.Ping"}, {"frame": 1, "call": "Recorder.Ping"}])");
    ASSERT_EQ(result.code, 0) << result.err;
    // The ping of frame 0 comes after the object is created and enabled but before its start, and
    // the ping of frame 1 comes before that frame's update. Late and physics hooks are filtered
    // out because they do not bear on this order.
    EXPECT_THAT(
        testing_support::without(testing_support::hookLog(), {"late", "physics"}),
        testing::ElementsAre("create:R", "enable:R", "ping:R", "start:R", "update:R", "ping:R", "update:R"));
}

TEST_F(HeadlessRunnerTest, RefusedScenesAndUnwritableDumpsAreReportedOnTheErrorStream) {
    sceneText =
        R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Recorder", "partner": "#7"}]}]})";
    Options options;
    options.frames = 1;
    Result result = run(options);
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.err,
              (dir.path() / "scene.json").string() +
                  ": at /objects/0/components/0/partner: dangling reference #7: no object with id 7\n");
    // A refused scene ends the run before any dump is written.
    EXPECT_TRUE(result.dump.is_null());

    sceneText = R"({"objects": [{"name": "A"}]})";
    // Two ways to be unwritable: the path is a directory, or its parent folder does not exist.
    for (const fs::path& dump : {dir.path(), dir.path() / "no" / "dump.json"}) {
        SCOPED_TRACE(dump);
        options.dump = dump;
        result = run(options);
        EXPECT_EQ(result.code, 1);
        // Only the start is compared, as the reason in the brackets may differ between systems.
        EXPECT_THAT(result.err, StartsWith("formshift: cannot write the dump file " + dump.string() + " ("));
    }

    // A dump step that cannot write logs it and the run goes on to its end, then fails.
    options.dump.clear();
    const fs::path nowhere = dir.path() / "no" / "step.json";
    result = run(options, R"([{"frame": 0, "dump": ")" + nowhere.string() + R"("}])");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "formshift: 1 dump step(s) could not be written (see the log)\n");
    EXPECT_FALSE(result.dump.is_null()) << "the final dump is still written";
    EXPECT_THAT(readText(dir.path() / "data" / "formshift.log"),
                HasSubstr("error: scenario: step /0: cannot write the dump file " + nowhere.string()));

    // A directory stands in for a trace file that cannot be opened. The scenario of the previous
    // run is not carried over, since run() set it on its own copy of the options.
    options.trace = dir.path();
    result = run(options);
    EXPECT_EQ(result.code, 1);
    EXPECT_THAT(result.err,
                StartsWith("formshift: cannot write the trace file " + dir.path().string() + " ("));
}

} // namespace
} // namespace app
