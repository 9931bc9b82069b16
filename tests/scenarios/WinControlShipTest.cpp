#include "app/Scenario.h"
#include "combat/Health.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

// The control room and the ship won on the shipped level scene by a player's input only (the
// scenario files in playthroughs/: stick, swipes, buttons, the form slider, widget presses), and the
// recorded runs of those wins in replays/, which must play back to the same world twice.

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

struct Win {
    const char* name;
    int level;
    const char* steps;  // in tests/scenarios/playthroughs
    const char* replay; // in tests/scenarios/replays
    double wonBy;       // seconds: the run ends with the level won well before this
};

void PrintTo(const Win& win, std::ostream* out) {
    *out << win.name;
}

const Win wins[] = {
    {"ControlRoom", 2, "win_control_room.json", "win_control_room.json", 75},
    {"Ship", 3, "win_ship.json", "win_ship.json", 75},
};

// The stars the level-complete panel shows for the health left, as the game's rating gives them.
int starsFor(float healthPercent) {
    if (healthPercent >= 33.f && healthPercent < 66.f) return 1;
    if (healthPercent > 66.f && healthPercent < 70.f) return 2;
    return 3;
}

class WinTest : public testing::TestWithParam<Win> {
protected:
    void start() {
        world.settings().setInt("CurrLevel", GetParam().level);
        world.settings().setInt("LevelsUnlocked", GetParam().level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        scenario = app::Scenario::read(sourceDir() / "tests/scenarios/playthroughs" / GetParam().steps);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    bool panel(const char* path) { return object(path).activeSelf(); }
    // One frame of play with the steps due in it; counts each time the level-complete panel comes up.
    void frame() {
        scenario.runDue(world, frames, elapsed);
        world.tick(step);
        ++frames;
        elapsed += step;
        const bool up = panel("Canvas/LevelCompletePanel");
        if (up && !completeShown) ++levelCompletes;
        completeShown = up;
    }

    static constexpr float step = 1.f / 30.f;
    double elapsed = 0.0;
    uint64_t frames = 0;
    World world;
    LogCapture log;
    app::Scenario scenario;
    bool completeShown = false;
    int levelCompletes = 0;
};

TEST_P(WinTest, ThePlayersInputAloneWinsTheLevelOnceWithTheStarsItsHealthEarns) {
    start();
    float health = 0.f;
    while (elapsed < GetParam().wonBy && levelCompletes == 0) {
        frame();
        ASSERT_FALSE(panel("Canvas/GameOverPanel")) << "lost at " << elapsed << " s";
    }
    ASSERT_EQ(levelCompletes, 1) << "not won within " << GetParam().wonBy << " s";
    health = object("Hero").getComponent<Health>()->currentHealth;
    EXPECT_GT(health, 0.f);

    // The panel stays, the world stops and the stars come in one a second.
    for (int i = 0; i < 4 * 30; ++i)
        frame();
    EXPECT_EQ(levelCompletes, 1);
    EXPECT_FALSE(panel("Canvas/GameOverPanel"));
    int stars = 0;
    for (const char* star : {"Canvas/LevelCompletePanel/Star0", "Canvas/LevelCompletePanel/Star1",
                             "Canvas/LevelCompletePanel/Star2"})
        stars += panel(star) ? 1 : 0;
    EXPECT_EQ(stars, starsFor(health)) << "health " << health;

    // Going on saves the level as done and unlocks the next one.
    ASSERT_TRUE(world.system<UiSystem>().click(object("Canvas/LevelCompletePanel/NextLevelButton")));
    for (int i = 0; i < 10; ++i)
        world.tick(step);
    EXPECT_EQ(world.settings().getInt("LevelComplete", 0), 1);
    EXPECT_EQ(world.settings().getInt("LevelsUnlocked", 0), GetParam().level + 1);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

bool activeAtTheEnd(const fs::path& dump, const std::string& path) {
    const nlohmann::json d = nlohmann::json::parse(readText(dump));
    for (const auto& o : d["objects"])
        if (o["path"] == path) return o["activeSelf"].get<bool>();
    ADD_FAILURE() << path << " not in the dump";
    return false;
}

TEST_P(WinTest, TheRecordedWinReplaysToTheSameWorldTwiceAndEndsWon) {
    TempDir dir;
    const fs::path recording = sourceDir() / "tests/scenarios/replays" / GetParam().replay;
    std::vector<std::vector<std::string>> runs;
    for (const char* dump : {"first.json", "second.json"}) {
        const Outcome run = runBinary(dir, {"--replay", recording.string(), "--hash-every", "300", "--dump",
                                            (dir.path() / dump).string()});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("error: ")));
        runs.push_back(hashLines(run.out));
        EXPECT_TRUE(activeAtTheEnd(dir.path() / dump, "Canvas/LevelCompletePanel")) << dump;
        EXPECT_FALSE(activeAtTheEnd(dir.path() / dump, "Canvas/GameOverPanel")) << dump;
    }
    ASSERT_GE(runs[0].size(), 5u);
    EXPECT_EQ(runs[0], runs[1]);
}

INSTANTIATE_TEST_SUITE_P(Levels, WinTest, testing::ValuesIn(wins),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
