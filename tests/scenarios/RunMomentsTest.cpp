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
    const double times[] = {1.0, 1.5, 2.0};
    for (size_t i = 0; i < dumps.size(); ++i) {
        SCOPED_TRACE(times[i]);
        EXPECT_EQ(dumps[i]["frameCount"], static_cast<int>(times[i] * 30));
        EXPECT_NEAR(dumps[i]["time"].get<double>(), times[i], 1e-4);
        EXPECT_EQ(dumps[i]["scene"]["index"], 1);
    }
    // Held forward, the hero walks on along z and the follow camera keeps behind it.
    for (size_t i = 1; i < dumps.size(); ++i) {
        const float heroBefore = object(dumps[i - 1], "Hero/Player")["position"][2];
        const float heroNow = object(dumps[i], "Hero/Player")["position"][2];
        EXPECT_GT(heroNow - heroBefore, 1.f) << "at " << times[i];
        const float cameraNow = object(dumps[i], "MainCamera")["position"][2];
        EXPECT_GT(cameraNow, object(dumps[i - 1], "MainCamera")["position"][2].get<float>());
        EXPECT_LT(cameraNow, heroNow);
    }
}

TEST_F(RunMomentsTest, DumpEveryWritesOneLinePerNFramesFromTheStartToTheEnd) {
    const Outcome run = level({"--dump", "lines.jsonl", "--dump-every", "10"}, 1.0);
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream lines(readText(dir.path() / "lines.jsonl"));
    std::vector<int> frames;
    for (std::string line; std::getline(lines, line);)
        frames.push_back(json::parse(line)["frameCount"]);
    EXPECT_THAT(frames, testing::ElementsAre(0, 10, 20, 30));

    // A run that ends between two lines still writes its last frame.
    ASSERT_EQ(level({"--dump", "lines.jsonl", "--dump-every", "20"}, 1.0).code, 0);
    std::istringstream again(readText(dir.path() / "lines.jsonl"));
    frames.clear();
    for (std::string line; std::getline(again, line);)
        frames.push_back(json::parse(line)["frameCount"]);
    EXPECT_THAT(frames, testing::ElementsAre(0, 20, 30));
}

TEST_F(RunMomentsTest, ASetFieldOnAnUnknownFieldExitsWithThreeNamingTheFileAndTheStep) {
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
