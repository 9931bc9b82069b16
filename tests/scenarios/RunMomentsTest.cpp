/*
 * Runs the game binary headless in a temporary directory and checks what each run leaves behind:
 * JSON dumps, files with one JSON object per line, the exit code and the output. The fixture's
 * level() supplies a common command line and takes the options under test; a test that needs
 * another scene or environment calls runBinary itself. Output files are named relative to the
 * temporary directory and read back from there once the run has ended. Steps come from files in
 * the source tree or from JSON the test writes.
 */
#include "support/BinaryRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

// Seeing chosen moments of a run of the real binary on the shipped scenes: snapshots at the times a
// scenario names, one per N frames, and steps that refuse to set what is not there.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::Outcome;
using testing_support::readText;
using testing_support::runBinary;
using testing_support::TempDir;

class RunMomentsTest : public testing::Test {
protected:
    // The default of 2.1 s runs just past the last snapshot the walking test reads, at 2.0 s. The
    // data directory lies inside the fixture's temporary one, so two runs in one test share saved
    // settings while separate tests do not.
    Outcome level(const std::vector<std::string>& extra, double seconds = 2.1) {
        std::vector<std::string> args{"--headless",
                                      "--scene",
                                      "1",
                                      "--level",
                                      "1",
                                      "--seconds",
                                      std::to_string(seconds),
                                      "--fps",
                                      "30",
                                      "--data-dir",
                                      (dir.path() / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runBinary(dir, args, {"FORMSHIFT_DATA=" + testing_support::sourceDir().string()});
    }

    // Returns a reference into the dump, so the dump must outlive it: pass a named object, not the
    // result of a parse. A missing path throws, which fails the test with the path in the message.
    static const json& object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return o;
        throw std::runtime_error("no object " + path + " in the dump");
    }

    TempDir dir;
};

TEST_F(RunMomentsTest, DumpStepsSnapshotTheWalkingHeroAtTheirTimes) {
    const fs::path steps = testing_support::sourceDir() / "tests/scenarios/walk_and_dump.json";
    const Outcome run = level({"--scenario", steps.string()});
    ASSERT_EQ(run.code, 0) << run.err;

    std::vector<json> dumps;
    for (const char* name : {"at_1.0.json", "at_1.5.json", "at_2.0.json"})
        dumps.push_back(json::parse(readText(dir.path() / name)));
    // These times are exact in binary, so the cast to a frame number below loses nothing: 1.0, 1.5
    // and 2.0 s give frames 30, 45 and 60.
    const double times[] = {1.0, 1.5, 2.0};
    for (size_t i = 0; i < dumps.size(); ++i) {
        SCOPED_TRACE(times[i]);
        EXPECT_EQ(dumps[i]["frameCount"], static_cast<int>(times[i] * 30));
        EXPECT_NEAR(dumps[i]["time"].get<double>(), times[i], 1e-4);
        EXPECT_EQ(dumps[i]["scene"]["index"], 1);
    }
    // Held forward, the hero walks on the way it faces at the harbour's start (north, along z) and the
    // follow camera keeps behind it.
    constexpr int north = 2;
    // Starts at 1 because each snapshot is compared with the one before it, half a second earlier.
    for (size_t i = 1; i < dumps.size(); ++i) {
        const float heroBefore = object(dumps[i - 1], "Hero/Player")["position"][north];
        const float heroNow = object(dumps[i], "Hero/Player")["position"][north];
        EXPECT_GT(heroNow - heroBefore, 1.f) << "at " << times[i];
        const float cameraNow = object(dumps[i], "MainCamera")["position"][north];
        EXPECT_GT(cameraNow, object(dumps[i - 1], "MainCamera")["position"][north].get<float>());
        // The hero walks towards larger z, so a camera behind it has the smaller z.
        EXPECT_LT(cameraNow, heroNow);
    }
}

TEST_F(RunMomentsTest, DumpEveryWritesOneLinePerNFramesFromTheStartToTheEnd) {
    // One second at 30 fps ends on frame 30. That is also a multiple of 10, and it must appear
    // once, not a second time as the closing line.
    const Outcome run = level({"--dump", "lines.jsonl", "--dump-every", "10"}, 1.0);
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream lines(readText(dir.path() / "lines.jsonl"));
    std::vector<int> frames;
    for (std::string line; std::getline(lines, line);)
        frames.push_back(json::parse(line)["frameCount"]);
    EXPECT_THAT(frames, testing::ElementsAre(0, 10, 20, 30));

    // A run that ends between two lines still writes its last frame.
    ASSERT_EQ(level({"--dump", "lines.jsonl", "--dump-every", "20"}, 1.0).code, 0);
    // The second run writes to the same file name. Finding just 0, 20 and 30 also shows that the
    // file was replaced and not appended to.
    std::istringstream again(readText(dir.path() / "lines.jsonl"));
    frames.clear();
    for (std::string line; std::getline(again, line);)
        frames.push_back(json::parse(line)["frameCount"]);
    EXPECT_THAT(frames, testing::ElementsAre(0, 20, 30));
}

// Parses each line as a JSON document of its own, in file order. A malformed line throws and fails
// the test; an empty file gives an empty vector, which the caller has to check for.
std::vector<json> traceLines(const fs::path& file) {
    std::istringstream lines(readText(file));
    std::vector<json> events;
    for (std::string line; std::getline(lines, line);)
        events.push_back(json::parse(line));
    return events;
}

TEST_F(RunMomentsTest, ATraceOfTheLevelsEndShowsEachEventOfThatFrameInOrder) {
    // Both steps are due at 0.5 s and their order matters: health is first set to 1, then the
    // change of -5 takes it below zero, so one message is enough to kill the hero.
    const fs::path steps = dir.write("steps.json", R"([
      {"time": 0.5, "setField": "Hero:Health.currentHealth", "value": 1},
      {"time": 0.5, "message": "ChangeHealth", "object": "Hero", "arg": -5.0}
    ])");
    const std::vector<std::string> env{
        "FORMSHIFT_DATA=" + testing_support::sourceDir().string(),
        "FORMSHIFT_AD_SETTINGS=" +
            (testing_support::sourceDir() / "tests/scenarios/ads_b_only.json").string()};
    const Outcome run = runBinary(dir,
                                  {"--headless", "--scene", "1", "--level", "1", "--seconds", "1", "--fps",
                                   "30", "--data-dir", (dir.path() / "data").string(), "--scenario",
                                   steps.string(), "--trace", "trace.jsonl"},
                                  env);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<json> events = traceLines(dir.path() / "trace.jsonl");
    ASSERT_FALSE(events.empty());
    // ASSERT stops at the first incomplete event, because the code below reads these keys without
    // looking for them first.
    for (const json& event : events)
        for (const char* key : {"frame", "time", "unscaledTime", "kind", "object"})
            ASSERT_TRUE(event.contains(key)) << key << " missing in " << event;
    EXPECT_EQ(events.front()["kind"], "sceneLoad");
    EXPECT_EQ(events.front()["name"], "Level");

    // The steps run at the start of frame 15 (0.5 s at 30 fps); the death ends the level at once.
    std::vector<std::string> frame15;
    for (const json& event : events) {
        if (event["frame"] != 15) continue;
        EXPECT_NEAR(event["time"].get<double>(), 0.5, 1e-4) << event;
        // Flattens an event to kind, name and object, such as "message ChangeHealth Hero". A name
        // or object that is absent or not a string is left out, which is why "log GameOver" ends
        // after the name.
        std::string line = event["kind"];
        for (const char* key : {"name", "object"})
            if (event.contains(key) && event[key].is_string()) line += " " + event[key].get<std::string>();
        frame15.push_back(line);
    }
    const std::vector<std::string> expected{
        "message ChangeHealth Hero",
        "call ChangeHealth Hero",
        "deactivate Canvas/Controls",
        "log GameOver",
        "activate Canvas/GameOverPanel",
        "tweenStart move Canvas/GameOverPanel",
        "adRequest B placement",
        "adShown B placement",
        "log Die",
        "deactivate Hero",
    };
    // Matches the expected lines as a subsequence: found moves on when the next expected line
    // turns up, and other events may lie between. If "log Die" came only before "adShown B
    // placement", found would stop at 8 and the failure would name "log Die".
    size_t found = 0;
    for (const std::string& event : frame15)
        if (found < expected.size() && event == expected[found]) ++found;
    EXPECT_EQ(found, expected.size())
        << "first missing or out of order: " << expected[std::min(found, expected.size() - 1)]
        << "\nframe 15:\n"
        << testing::PrintToString(frame15);
}

TEST_F(RunMomentsTest, ATraceNamesTheLinksTheMenuOpens) {
    const Outcome run =
        runBinary(dir,
                  {"--headless", "--scene", "Main Menu", "--seconds", "5", "--fps", "30", "--data-dir",
                   (dir.path() / "data").string(), "--scenario",
                   (testing_support::sourceDir() / "tests/scenarios/rate_and_quit.json").string(), "--trace",
                   "trace.jsonl"},
                  {"FORMSHIFT_DATA=" + testing_support::sourceDir().string()});
    ASSERT_EQ(run.code, 0) << run.err;
    // ElementsAre below wants exactly these two links in this order, so a link opened twice fails
    // as well.
    std::vector<std::string> links;
    for (const json& event : traceLines(dir.path() / "trace.jsonl"))
        if (event["kind"] == "link") links.push_back(event["name"]);
    EXPECT_THAT(links, testing::ElementsAre("https://www.example.com/formshift/rate",
                                            "https://www.example.com/formshift/more-games"));
}

TEST_F(RunMomentsTest, ASetFieldOnAnUnknownFieldExitsWithThreeNamingTheFileAndTheStep) {
    // The first step is valid and the misspelt field sits in the second, hence the zero-based /1/
    // in the message. The bad step is due at 1.0 s, yet the run must refuse it before playing
    // anything.
    const fs::path steps = dir.write("steps.json", R"([
      {"time": 0.5, "setField": "Hero:Health.currentHealth", "value": 10},
      {"time": 1.0, "setField": "Hero:Health.currentHelth", "value": 0}
    ])");
    const Outcome run = level({"--scenario", steps.string(), "--dump", "dump.json"});
    EXPECT_EQ(run.code, 3);
    EXPECT_THAT(run.err,
                HasSubstr(steps.string() + ": at /1/setField: Health has no field \"currentHelth\""));
    EXPECT_EQ(run.out, "") << "refused before the scene loaded";
    EXPECT_FALSE(fs::exists(dir.path() / "dump.json"));
}

} // namespace
