#include "app/Scenario.h"
#include "combat/Health.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>

// The tutorial and the harbour won on the shipped level scene by the input steps of
// playthroughs/win_*.json alone (the dialogue paged through, the joystick, Fire, the form slider,
// the up and down buttons), and the recorded runs of those wins replayed to the same world twice.

namespace {

namespace fs = std::filesystem;
using namespace engine;
using testing_support::hashLines;
using testing_support::objectAt;
using testing_support::Outcome;
using testing_support::readText;
using testing_support::runBinary;
using testing_support::sourceDir;
using testing_support::TempDir;

// Counts the level's two end panels being brought in: each call of the level-complete or game-over
// end starts its panel's glide, so a second call shows as a second glide even on a panel already up.
class EndPanelCounter : public TraceSink {
public:
    void record(const TraceEvent& event) override {
        if (event.kind != "tweenStart" || event.name != "move" || !event.object) return;
        const std::string path = event.object->path();
        if (path == "Canvas/LevelCompletePanel") ++levelCompletes;
        if (path == "Canvas/GameOverPanel") ++gameOvers;
    }
    int levelCompletes = 0;
    int gameOvers = 0;
};

// The stars the rating gives for the hero's remaining health, in per cent of its maximum.
int starsFor(float percent) {
    if (percent >= 33.f && percent < 66.f) return 1;
    if (percent > 66.f && percent < 70.f) return 2;
    return 3;
}

struct Win {
    const char* steps;
    int level;
    double wonBy;      // seconds: the level is complete and its stars are all shown by then
    double nextLevel;  // seconds: past the press of the panel's next-level button
    const char* story; // a log line of the level's own story that the win must pass once
};

void PrintTo(const Win& win, std::ostream* out) {
    *out << win.steps;
}

const Win wins[] = {
    {"win_tutorial.json", 0, 46.0, 48.0, "Start Level"},
    {"win_harbour.json", 1, 43.0, 45.0, "you can get beam gun for helicopter from control room"},
};

class WinTutorialHarbourTest : public testing::TestWithParam<Win> {
protected:
    void SetUp() override {
        // The store of a player who has opened this level and chosen it.
        world.settings().setInt("LevelsUnlocked", GetParam().level);
        world.settings().setInt("CurrLevel", GetParam().level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        scenario = app::Scenario::read(sourceDir() / "tests/scenarios/playthroughs" / GetParam().steps);
    }
    // Plays on until `seconds` since the start: a bounded number of frames.
    void playUntil(double seconds) {
        for (; elapsed < seconds - 1e-9; ++frame, elapsed += step) {
            scenario.runDue(world, frame, elapsed);
            world.tick(step);
        }
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    int starsShown() {
        int shown = 0;
        for (const char* star : {"Star0", "Star1", "Star2"})
            shown += object(std::string("Canvas/LevelCompletePanel/") + star).activeSelf() ? 1 : 0;
        return shown;
    }

    const float step = 1.f / 30.f;
    double elapsed = 0.0;
    uint64_t frame = 0;
    World world;
    LogCapture log;
    EndPanelCounter ends;
    TraceScope tracing{&ends};
    app::Scenario scenario;
};

TEST_P(WinTutorialHarbourTest, InputAloneWinsTheLevelOnceWithTheStarsAndSavedProgressTheGameGives) {
    const Win& win = GetParam();
    playUntil(win.wonBy);
    ASSERT_EQ(ends.levelCompletes, 1) << "the level is won, once";
    EXPECT_EQ(ends.gameOvers, 0);
    EXPECT_EQ(log.count("GameOver"), 0u);
    EXPECT_TRUE(object("Canvas/LevelCompletePanel").activeSelf());
    EXPECT_EQ(log.count(win.story), 1u);

    const Health& hero = *object("Hero").getComponent<Health>();
    EXPECT_GT(hero.currentHealth, 0.f);
    EXPECT_EQ(starsShown(), starsFor(hero.currentHealth / hero.maxHealth * 100.f));
    EXPECT_EQ(world.settings().getInt("CurrLevel", -1), win.level) << "the level played stays the stored one";
    EXPECT_EQ(world.settings().getInt("LevelsUnlocked", -1), win.level) << "the next opens only by going on";

    playUntil(win.nextLevel);
    EXPECT_EQ(world.scenes().activeSceneName(), "CharacterPower");
    EXPECT_EQ(world.settings().getInt("LevelComplete", 0), 1);
    EXPECT_EQ(world.settings().getInt("LevelsUnlocked", 0), win.level + 1);
    EXPECT_EQ(world.settings().getInt("CurrLevel", -1), win.level);
    EXPECT_EQ(ends.levelCompletes, 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, WinTutorialHarbourTest, testing::ValuesIn(wins),
                         [](const testing::TestParamInfo<Win>& info) {
                             return info.param.level == 0 ? std::string("Tutorial") : std::string("Harbour");
                         });

// The tutorial's story in its own order: each enemy falls to the form its step teaches, the next
// step opens only after it, and the last link of the guide chain marks the tutorial as seen.
TEST(WinTutorialStepsTest, EachEnemyFallsInItsStepToTheFormThatMeetsIt) {
    World world;
    LogCapture log;
    world.settings().setInt("CurrLevel", 0);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    app::Scenario scenario =
        app::Scenario::read(sourceDir() / "tests/scenarios/playthroughs/win_tutorial.json");
    const float step = 1.f / 30.f;
    uint64_t frame = 0;
    double elapsed = 0.0;
    const auto enemyUp = [&](const char* name) {
        return objectAt(world, std::string("Levels/Level0_Tutorial/") + name).activeInHierarchy();
    };
    const auto formInPlay = [&] {
        for (const char* form : {"ThirdPersonController", "Fish", "Bee"})
            if (objectAt(world, std::string("Hero/") + form).activeSelf()) return std::string(form);
        return std::string();
    };
    // The form in play at the moment each enemy fell, in the order they fell.
    std::vector<std::pair<std::string, std::string>> falls;
    bool up[3] = {true, true, true};
    for (; elapsed < 46.0; ++frame, elapsed += step) {
        scenario.runDue(world, frame, elapsed);
        world.tick(step);
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::to_string(i);
            if (up[i] && !enemyUp(name.c_str())) {
                up[i] = false;
                falls.emplace_back(name, formInPlay());
            }
        }
    }
    using Fall = std::pair<std::string, std::string>;
    EXPECT_EQ(falls, (std::vector<Fall>{{"0", "ThirdPersonController"}, {"1", "Fish"}, {"2", "Bee"}}));
    EXPECT_EQ(log.count("Die"), 3u) << "each one through its health, not just switched off";
    const std::vector<std::string> messages = log.messages();
    const auto at = [&](const char* line) { return std::ranges::find(messages, line) - messages.begin(); };
    EXPECT_LT(at("Second Dialogue"), at("Third Dialogue"));
    EXPECT_LT(at("Third Dialogue"), at("Start level Dialogue"));
    EXPECT_EQ(world.settings().getInt("Tutorial", 0), 1);
    EXPECT_EQ(log.count("Start Level"), 1u);
}

class WinReplayTest : public testing::TestWithParam<const char*> {};

// A recorded win is the same run every time it is played back, and it is still a win.
TEST_P(WinReplayTest, TheRecordedWinReplaysToTheSameHashesTwiceAndEndsInTheLevelComplete) {
    TempDir dir;
    const fs::path recording = sourceDir() / "tests/scenarios/replays" / GetParam();
    const auto replay = [&](const std::string& dump) {
        return runBinary(
            dir,
            {"--replay", recording.string(), "--hash-every", "300", "--dump", (dir.path() / dump).string()},
            {"FORMSHIFT_DATA=" + sourceDir().string()});
    };
    const Outcome first = replay("first.json");
    const Outcome second = replay("second.json");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_GE(hashLines(first.out).size(), 4u);
    EXPECT_EQ(hashLines(first.out), hashLines(second.out));
    EXPECT_THAT(first.out, testing::Not(testing::HasSubstr("error")));
    EXPECT_THAT(first.out, testing::Not(testing::HasSubstr("GameOver")));

    const nlohmann::json end = nlohmann::json::parse(readText(dir.path() / "first.json"));
    EXPECT_EQ(end["scene"]["name"], "Level");
    bool won = false;
    for (const auto& o : end["objects"])
        if (o["path"] == "Canvas/LevelCompletePanel") won = o["activeInScene"].get<bool>();
    EXPECT_TRUE(won) << "the replay ends on the level-complete panel";
}

INSTANTIATE_TEST_SUITE_P(RecordedWins, WinReplayTest,
                         testing::Values("win_tutorial.json", "win_harbour.json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).starts_with("win_tutorial")
                                        ? std::string("Tutorial")
                                        : std::string("Harbour");
                         });

} // namespace
