/*
 * Drives the level controller through two fixtures: the shipped level scene opened at a chosen
 * level, and a small inline scene built around a short countdown. A test loads its scene, acts
 * through the GameManager, UIManager or PlayerController singletons, advances the world in fixed
 * frames, and then reads object states, the time scale, the shown ads and the captured log. A
 * request such as isGameover is acted on when the next frame runs, so the number and length of the
 * ticks are part of what is being checked. Waits are counted in scaled time, which stands still
 * while the time scale is 0.
 */
#include "level/GameManager.h"

#include "level/LevelManager.h"
#include "level/SlowMotion.h"
#include "level/UIManager.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerController.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;

namespace {

// The real level scene, started at a chosen level.
class LevelSceneTest : public ::testing::Test {
protected:
    // The level number has to be stored before the scene loads, because the scene picks its level
    // from it while starting. The closing tick runs the first frame, and the slow-motion writer
    // has to be off by then or it would already have changed the time scale.
    void start(int level) {
        world.settings().setInt("CurrLevel", level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        // The scene's slow-motion writer rewrites the time scale every frame; these tests look at
        // the level controller's own writes.
        if (auto* slowMotion = world.findObjectOfType<SlowMotion>()) slowMotion->enableSloMo = false;
        world.tick(1.f / 30.f);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    // Dereferences the singleton unchecked, so a scene holding a GameManager must be loaded first.
    GameManager& manager() { return *GameManager::instance; }
    // Full-screen advertisements put on screen so far (the banner aside).
    size_t fullScreenAdsShown() {
        const auto& shown = world.system<AdNetworks>().shown();
        return static_cast<size_t>(std::count_if(
            shown.begin(), shown.end(), [](const ShownAd& s) { return s.format != AdFormat::Banner; }));
    }

    World world;
    LogCapture log;
};

TEST_F(LevelSceneTest, SetUpSwitchesOnOnlyTheChosenLevelPlacesTheHeroAndBuildsOneEntryPerEnemy) {
    start(2);
    const char* roots[] = {"Levels/Level0_Tutorial", "Levels/Level1_Harbour", "Levels/Level2_ControlRoom",
                           "Levels/Level3_Ship"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(object(roots[i]).activeSelf(), i == 2) << roots[i];
    const Transform& hero = object("Hero").transform();
    // This local hides the fixture's start() for the rest of the test, so the level cannot be
    // started again below it.
    const Transform& start = object("StartPoints/StartPoint2").transform();
    EXPECT_EQ(hero.position(), start.position());
    EXPECT_NEAR(hero.eulerAngles().y, start.eulerAngles().y, 1e-3f);
    // Guards the comparison above: with a start point facing north, a hero whose turn was never
    // set could match by chance.
    EXPECT_GT(start.eulerAngles().y, 1.f) << "a start that faces somewhere other than north";

    std::vector<std::string> names;
    for (const auto& entry : manager().list) {
        names.push_back(entry->name());
        EXPECT_EQ(entry->parent(), &object("Canvas/EnemyStatsPanel"));
        EXPECT_NE(entry->child(0).child(0).getComponent<Image>(), nullptr) << "the bar is child 0 of child 0";
    }
    // Entries are named by their index, so this single check fixes both how many there are and
    // their order in the list.
    EXPECT_THAT(names, ElementsAre("0", "1", "2", "3", "4", "5", "6", "7"))
        << "the control room's eight enemies";
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LevelSceneTest, ALevelWithoutAStartPointSwitchesNothingOnAndLeavesTheHeroWithoutAnError) {
    // The scene has level roots 0 to 3, so 5 selects none of them. The hero then stays at the
    // position checked below, and the enemy list stays empty instead of being filled from some
    // other level.
    start(5);
    for (const auto& root : manager().levelsStuff)
        EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(object("Hero").transform().position(), Vec3(1000.f, 61.5f, 1000.f));
    EXPECT_TRUE(manager().list.empty());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(LevelSceneTest, PauseShowsThePanelOffersAnAdAndStopsTheWorldUntilResume) {
    start(0);
    manager().SetPauseState(true);
    EXPECT_TRUE(object("Canvas/PausePanel").activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(fullScreenAdsShown(), 1u);
    // Ticks still run during the pause, but each adds a zero step to the clock. That is why the
    // time can be compared exactly, without a tolerance.
    const double frozenAt = world.clock().time();
    runFrames(world, 10);
    EXPECT_EQ(world.clock().time(), frozenAt);
    manager().SetPauseState(false);
    EXPECT_FALSE(object("Canvas/PausePanel").activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(LevelSceneTest, GameOverRequestsBeforeTheNextFrameEndTheLevelOnce) {
    start(1);
    // Two requests inside one frame must collapse into a single ending. The log is read before the
    // tick to show that the assignment itself ends nothing.
    manager().isGameover = true;
    manager().isGameover = true;
    EXPECT_EQ(log.count("GameOver"), 0u) << "the request runs on the next frame";
    world.tick(1.f / 30.f);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_FALSE(object("Hero/ThirdPersonController").activeSelf()) << "the form in play disappears";
    for (const char* hidden : {"Canvas/Controls", "Canvas/PauseButton", "Canvas/TimerImg"})
        EXPECT_FALSE(object(hidden).activeSelf()) << hidden;
    EXPECT_TRUE(object("Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(fullScreenAdsShown(), 1u);
    // Three seconds of frames give the panel time to glide and would also expose a request that is
    // handled again on later frames. The reference lies at the origin, so the length of the
    // panel's position is its distance from the target.
    runFrames(world, 30, 0.1f);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_NEAR(glm::length(object("Canvas/GameOverPanel").transform().position()), 0.f, 1e-3f)
        << "the panel has glided to its reference";
    EXPECT_EQ(Time::timeScale(), 1.f) << "the world keeps running behind the panel";
}

TEST_F(LevelSceneTest, LevelCompleteOffersAnAdFirstAndFreezesTimeBeforeTheThirdStar) {
    start(0);
    // Drops whatever loading the scene logged, so that front() below is the first message
    // levelComplete() causes. This is how the test proves that the ad comes before everything else
    // that logs.
    log.clear();
    manager().levelComplete();
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().front(),
              "[ad network A] interstitial shown (unit network-a/interstitial/formshift)");
    EXPECT_TRUE(object("Canvas/LevelCompletePanel").activeSelf());
    EXPECT_TRUE(object("Canvas/LevelCompletePanel/Star0").activeSelf());
    runFrames(world, 30, 0.05f); // 1.5 s: frozen at 1.2 s
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(object("Canvas/LevelCompletePanel/Star1").activeSelf());
    // Another 5 s of frames would carry an unscaled timer far past 2 s. The scaled clock stopped
    // at about 1.2 s, so the third star's moment is not reached however many frames follow.
    runFrames(world, 100, 0.05f);
    EXPECT_FALSE(object("Canvas/LevelCompletePanel/Star2").activeSelf())
        << "the 2 s star waits on frozen time";
}

TEST_F(LevelSceneTest, AFormChangeBeforeTheFirstFrameOfAReloadedLevelReachesItsControls) {
    start(0);
    // The second load replaces the scene without a tick, so the form change below arrives before
    // anything that is only set up in a first frame. Calling start() again would run that frame
    // and miss the case.
    world.scenes().loadNow(1); // the replay button's reload; no frame has run since
    PlayerController::instance->playerSlider->setValue(0.5f); // to the bee, which shows the up button
    PlayerController::instance->SliderUnPressed();
    // Two seconds of frames let the form change play through, so a control looked up late in it
    // would be noticed as well.
    runFrames(world, 40, 0.05f);
    EXPECT_EQ(log.count("missing reference"), 0u);
}

TEST_F(LevelSceneTest, AWonLevelIsNotLostByAHitOrARequestThatComesAfterTheWin) {
    start(1);
    // The win is followed by both routes to a loss: the direct call and the deferred flag. Frames
    // have to run afterwards because the flag has no effect until one does.
    UIManager::instance->levelComplete();
    manager().GameOver();
    manager().isGameover = true;
    runFrames(world, 5, 0.05f);
    EXPECT_EQ(log.count("GameOver"), 0u);
    EXPECT_TRUE(object("Hero/ThirdPersonController").activeSelf()) << "the form in play stays";
    EXPECT_FALSE(object("Canvas/GameOverPanel").activeSelf());
    EXPECT_TRUE(object("Canvas/LevelCompletePanel").activeSelf());
}

TEST_F(LevelSceneTest, APersonUnderWaterAtTheStartAndChosenAgainEndsTheLevelOnceWithOneAd) {
    start(0);
    GameObject& person = object("Hero/ThirdPersonController");
    // The person is put under water directly instead of being steered there. The 15 frames that
    // follow make up the half second before the second choice.
    person.transform().setPosition({1015.f, 59.99f, 1025.f}); // in the tutorial's basin
    runFrames(world, 15, 1.f / 30.f);
    ASSERT_TRUE(object("Canvas/RobotWarning").activeSelf()) << "the watch warns at once";
    // Half a second later the player chooses the person on the slider, still under water.
    PlayerController::instance->playerSlider->setValue(1.f);
    PlayerController::instance->SliderUnPressed();
    // Counted before the long run so that only ads caused by the ending are compared. Choosing the
    // person again while a warning is already running must not lead to a second ending with its
    // own ad.
    const size_t adsBefore = fullScreenAdsShown();
    runFrames(world, 210, 1.f / 30.f); // 7 s: past both warnings' ends
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_EQ(fullScreenAdsShown() - adsBefore, 1u);
    // A second warning of another kind, or a last shell, ends nothing more.
    manager().GameOver();
    manager().isGameover = true;
    runFrames(world, 3, 1.f / 30.f);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_EQ(fullScreenAdsShown() - adsBefore, 1u);
}

TEST_F(LevelSceneTest, ThePauseHoldsTheShipsCirclingSpawnerStill) {
    start(3);
    runFrames(world, 5, 1.f / 30.f);
    GameObject* bay = world.find("BaySpawner");
    ASSERT_NE(bay, nullptr);
    const Transform& spawner = bay->transform();
    // Kept as copies, since spawner refers to the live transform and reads differently once the
    // object moves.
    const Vec3 position = spawner.position();
    const Vec3 angles = spawner.eulerAngles();
    manager().SetPauseState(true);
    runFrames(world, 24, 1.f / 30.f); // 0.8 s
    EXPECT_EQ(spawner.position(), position);
    EXPECT_EQ(spawner.eulerAngles(), angles);
    manager().SetPauseState(false);
    // Without this check, the two equalities above would also hold for a spawner that never moves
    // at all.
    runFrames(world, 3, 1.f / 30.f);
    EXPECT_NE(spawner.position(), position) << "it circles on after the pause";
}

// A small level with a short countdown.
class CountdownTest : public ::testing::Test {
protected:
    // Splices the given text into the GameManager component as JSON fields. It follows a comma and
    // is followed by the closing brace, so it needs at least one field and no comma of its own at
    // either end. In the scene text, "#3" refers to the object with id 3 and "#3:Image" to its
    // Image component.
    void load(const std::string& gameManagerFields) {
        world.scenes().setDataRoot(sourceDir());
        loadSceneText(world,
                      R"({"objects": [
          {"id": 1, "components": [{"type": "LevelManager"}]},
          {"id": 2, "name": "GM", "components": [{"type": "GameManager", "TimerImg": "#3:Image",
                                                   "enemyStats": "template:EnemyStats", "enemyStatsPanel": "#3",
                                                   )" +
                          gameManagerFields + R"(}]},
          {"id": 3, "name": "Timer", "components": [{"type": "Image"}]},
          {"id": 4, "name": "Hero", "components": [{"type": "PlayerController", "player": ["#5"]}],
           "children": [{"id": 5, "name": "Person"}]},
          {"id": 6, "name": "UI", "components": [{"type": "UIManager", "GameOverPanel": "#7", "GameOverPanelRef": "#6"},
                                                 {"type": "GameOverPanel"}, {"type": "adds"}]},
          {"id": 7, "name": "Panel", "active": false},
          {"id": 8, "name": "Clock", "components": [{"type": "Text"}]}
        ]})",
                      dir);
    }
    float fill() { return world.find("Timer")->getComponent<Image>()->fillAmount; }
    // Returns a reference to the label's own text, which lets a test overwrite it as another
    // writer would.
    std::string& clock() { return world.find("Clock")->getComponent<Text>()->text; }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(CountdownTest, DoesNothingWhileStartTimerIsFalse) {
    load(R"("TimerValues": [1.0], "StartTimer": false)");
    // Three seconds is three times the configured length, so a countdown that ran in spite of the
    // flag would have ended the level by now. The fill stays at 1 although secondsLeft() is 0,
    // because no length has been loaded.
    runFrames(world, 90, 1.f / 30.f);
    EXPECT_EQ(GameManager::instance->secondsLeft(), 0.f);
    EXPECT_EQ(fill(), 1.f);
    EXPECT_EQ(log.count("GameOver"), 0u);
}

TEST_F(CountdownTest, LoadsTheLevelsLengthRunsOnPhysicsStepsAndEndsTheLevelOnce) {
    load(R"("TimerValues": [1.0], "StartTimer": true)");
    runFrames(world, 15, 1.f / 30.f); // 0.5 s
    // The fill is the share of the length that is left, here 0.5 / 1.0. The tolerance allows for
    // physics steps that do not line up with the frames.
    EXPECT_NEAR(GameManager::instance->secondsLeft(), 0.5f, 0.03f);
    EXPECT_NEAR(fill(), 0.5f, 0.03f);
    // Two more seconds run well past zero, so an ending repeated on each step would be counted
    // more than once.
    runFrames(world, 60, 1.f / 30.f);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_FALSE(world.find("Hero/Person"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(CountdownTest, TheClockShowsTheWholeSecondsLeftAndIsPutRightWhenSomethingElseWroteIt) {
    // Seconds are rounded up: 61.5 s left counts as 62 and shows "1:02", as does 61.1 s. About
    // 60.9 s counts as 61 and shows "1:01", so the text changes when a whole second is passed, not
    // at the half.
    load(R"("TimerValues": [61.5], "StartTimer": false, "TimerText": "#8:Text")");
    world.tick(1.f / 30.f);
    EXPECT_EQ(clock(), "-:--") << "no length loaded yet";
    GameManager::instance->startTimer();
    world.tick(1.f / 30.f);
    EXPECT_EQ(clock(), "1:02");
    runFrames(world, 12, 1.f / 30.f); // to 61.1 s left
    EXPECT_EQ(clock(), "1:02");
    runFrames(world, 6, 1.f / 30.f); // below 61 s
    EXPECT_EQ(clock(), "1:01");
    // About 60.8 s are left after the next tick, still second 61. The label must therefore be
    // compared with its actual text, not only rewritten when the second changes.
    clock() = "stale";
    world.tick(1.f / 30.f);
    EXPECT_EQ(clock(), "1:01") << "the same second is written again over another writer's text";
    runFrames(world, 30, 1.f / 30.f);
    EXPECT_EQ(clock(), "1:00");
    runFrames(world, 30, 1.f / 30.f);
    EXPECT_EQ(clock(), "0:59");
}

TEST_F(CountdownTest, AStartedCountdownWithoutALengthForTheLevelWarnsAndDoesNotEndTheLevel) {
    load(R"("TimerValues": [], "StartTimer": false)");
    world.tick(1.f / 30.f);
    // Level 0 has no entry in the empty list. The resulting zero must not be taken for a countdown
    // that has run out, and the single warning shows that it is not repeated on every frame.
    GameManager::instance->startTimer();
    runFrames(world, 60, 1.f / 30.f);
    EXPECT_EQ(log.count("GameOver"), 0u);
    EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
