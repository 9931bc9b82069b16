/*
 * Tests the rules for stored progress: which level may be chosen and when the next one opens. Both
 * numbers live in the settings store as CurrLevel and LevelsUnlocked, so the tests work partly
 * through the manager and partly on the store behind it. The store must exist before the world
 * that uses it.
 */
#include "level/LevelManager.h"

#include "platform/store/SettingsStore.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadSceneText(world, R"({"objects": [{"name": "LM", "components": [{"type": "LevelManager"}]}]})",
                      dir);
        manager = world.find("LM")->getComponent<LevelManager>();
    }
    TempDir dir;
    SettingsStore store{dir.path() / "data"};
    World world{&store};
    LevelManager* manager = nullptr;
};

TEST_F(LevelManagerTest, FirstStartReadsLevelZeroWithOnlyTheFirstLevelOpenAndLogsTheCount) {
    LogCapture log;
    world.tick(0.1f);
    EXPECT_EQ(manager->level(), 0);
    EXPECT_EQ(manager->LevelsUnlocked(), 0);
    EXPECT_THAT(log.messages(), ::testing::ElementsAre("0"));
    EXPECT_EQ(LevelManager::instance.get(), manager);
}

TEST_F(LevelManagerTest, UnlockingOpensTheNextLevelOnlyAfterTheHighestOpenOne) {
    struct Case {
        int unlocked, played, expected;
    };
    // Progress rises by one when the level played equals the highest open one: {2, 2, 3} opens
    // level 3, while {2, 1, 2} replays an older level and changes nothing.
    const Case cases[] = {{0, 0, 1}, {2, 2, 3}, {2, 0, 2}, {2, 1, 2}, {3, 3, 4}, {4, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unlocked << " unlocked, played " << c.played);
        store.setInt("LevelsUnlocked", c.unlocked);
        store.setInt("CurrLevel", c.played);
        manager->UnlockNextLevel();
        EXPECT_EQ(manager->LevelsUnlocked(), c.expected);
    }
}

TEST_F(LevelManagerTest, SettingTheLevelIsRefusedWhileTheStoredLevelIsAboveTheUnlockedOnes) {
    manager->setLevel(3); // stored 0, unlocked 0: allowed, even though 3 is locked
    EXPECT_EQ(manager->level(), 3);
    manager->setLevel(1); // stored 3 is above unlocked 0: refused
    EXPECT_EQ(manager->level(), 3);
    // With 3 unlocked, the stored 3 is no longer above the limit, so the same call now goes
    // through.
    manager->setLevelsUnlocked(3);
    manager->setLevel(1);
    EXPECT_EQ(manager->level(), 1);
}

TEST_F(LevelManagerTest, WritesAreSavedAtOnceAndSurviveARestart) {
    manager->setLevel(2);
    manager->UnlockNextLevel(); // 0 unlocked, level 2: nothing
    manager->setLevelsUnlocked(2);
    manager->UnlockNextLevel();
    EXPECT_FALSE(store.hasUnsavedChanges());
    // A second store on the same directory sees what has reached the disk, which stands for a
    // restart.
    SettingsStore reopened(dir.path() / "data");
    EXPECT_EQ(reopened.getInt("CurrLevel"), 2);
    EXPECT_EQ(reopened.getInt("LevelsUnlocked"), 3);
    store.deleteAll();
    // The manager keeps no copy of its own, so emptying the store shows at once.
    EXPECT_EQ(manager->level(), 0);
    EXPECT_EQ(manager->LevelsUnlocked(), 0);
}

} // namespace
