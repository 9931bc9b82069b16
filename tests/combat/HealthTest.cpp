/*
 * Changes health in a small level and checks what follows: values, bars, the hit panel,
 * explosions, smoke, death and game over. Set-up loads the scene, runs one frame so that the
 * components start, and clears the log, which then serves as the record of how often and in what
 * order deaths and game overs happen. Values, bars and deaths are checked straight after the call;
 * further frames are run just for the hit panel's timeout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "combat/Health.h"
#include "combat/PlayerHealth.h"
#include "level/GameManager.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace testing_support;

namespace {

// A small level: two enemies (one with its bar), the player's hierarchy, a hit panel and what the
// level controller's game over needs.
const char* healthScene = R"({"objects": [
  {"id": 1, "components": [{"type": "LevelManager"}]},
  {"id": 2, "name": "GM", "components": [{"type": "GameManager", "enemyStats": "template:EnemyStats",
                                           "enemyStatsPanel": "#3"}]},
  {"id": 3, "name": "Bars"},
  {"id": 10, "name": "0", "tag": "Enemy", "position": [5, 0, 0],
   "components": [{"type": "Health", "makeExplosion": true, "explosion": "#40"}],
   "children": [{"id": 11, "name": "Hitbox"}]},
  {"id": 12, "name": "9", "tag": "Enemy", "components": [{"type": "Health"}]},
  {"id": 20, "name": "Hero", "tag": "Player",
   "components": [{"type": "PlayerController", "player": ["#21"]},
                  {"type": "Health", "PlayerSlider": "#31:Image", "Hitpanel": "#30"},
                  {"type": "PlayerHealth", "smoke": "#41", "HealthBar": "#32:Slider"}],
   "children": [{"id": 21, "name": "Person", "position": [1, 0, 0]}]},
  {"id": 30, "name": "HitPanel", "active": false},
  {"id": 31, "name": "PlayerBar", "components": [{"type": "Image"}]},
  {"id": 32, "name": "HealthBar", "components": [{"type": "Slider"}]},
  {"id": 33, "name": "UI", "components": [{"type": "UIManager", "GameOverPanel": "#34", "GameOverPanelRef": "#33"},
                                          {"type": "GameOverPanel"}, {"type": "adds"}]},
  {"id": 34, "name": "GameOverPanel", "active": false},
  {"id": 40, "name": "Explosion", "active": false},
  {"id": 41, "name": "Smoke", "active": false}
]})";

class HealthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the load, so that the root is in place when the scene, which names a
        // template, is read.
        world.scenes().setDataRoot(sourceDir());
        loadSceneText(world, healthScene, dir);
        // Gives the GameManager a frame to start; the tests reach it and its entry list through
        // the static instance.
        world.tick(1.f / 30.f);
        // Drops what start-up logged, so the counts in the tests begin at zero.
        log.clear();
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    Health& health(const std::string& path) { return *object(path).getComponent<Health>(); }
    // The fill image sits on the first child of the entry's first child. Children are taken by
    // position, so a reordered template would break this; an entry that doesn't exist throws.
    Image& bar(int entry) { return *GameManager::instance->list.at(entry)->child(0).child(0).getComponent<Image>(); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(HealthTest, DamageReachesTheHealthOnAParentFillsTheEnemysBarAndZeroKills) {
    // Hitbox has no Health of its own, so the message must climb to its parent. The amount is a
    // signed change: 100 - 40 leaves 60, and the bar shows 60 / 100.
    object("0/Hitbox").sendMessageUpwards("ChangeHealth", -40.f);
    EXPECT_FLOAT_EQ(health("0").currentHealth, 60.f);
    EXPECT_FLOAT_EQ(bar(0).fillAmount, 0.6f);
    object("0/Hitbox").sendMessageUpwards("ChangeHealth", -60.f); // exactly zero kills
    EXPECT_TRUE(health("0").dead);
    EXPECT_FALSE(object("0").activeSelf()) << "dead enemies are deactivated, not destroyed";
    EXPECT_FALSE(GameManager::instance->list[0]->activeSelf()) << "its entry is hidden in the same call";
    EXPECT_EQ(log.count("Die"), 1u);
    // Enemy 9 is the one left: the search by tag passes over deactivated objects.
    EXPECT_EQ(world.findAllWithTag("Enemy").size(), 1u);
    // The explosion is left where the enemy stood.
    int explosions = 0;
    // The scene's own explosion has no parent either but stands at x = 0, so the position tells
    // the spawned copy apart. Having no parent keeps the copy visible when the enemy is
    // deactivated.
    world.forEachObject([&](GameObject& o) {
        if (o.name() == "Explosion" && o.parent() == nullptr && o.transform().position().x == 5.f) ++explosions;
    });
    EXPECT_EQ(explosions, 1);
    // A second hit on the dead enemy neither dies again nor asks for game over.
    health("0").ChangeHealth(-10.f);
    EXPECT_EQ(log.count("Die"), 1u);
    EXPECT_EQ(log.count("GameOver"), 0u);
}

TEST_F(HealthTest, HealingStopsAtTheMaximumButTheBarShowsTheUnclampedFraction) {
    Health& hero = health("Hero");
    hero.ChangeHealth(-30.f);
    hero.ChangeHealth(50.f);
    // 100 - 30 + 50 makes 120: health is held at 100, while the bar takes 120 / 100.
    EXPECT_FLOAT_EQ(hero.currentHealth, 100.f);
    EXPECT_FLOAT_EQ(object("PlayerBar").getComponent<Image>()->fillAmount, 1.2f);
    hero.ChangeHealth(0.f);
    EXPECT_FLOAT_EQ(hero.currentHealth, 100.f);
}

TEST_F(HealthTest, AnEnemyWithoutAMatchingEntryStillTakesDamage) {
    health("9").ChangeHealth(-100.f);
    EXPECT_TRUE(health("9").dead);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(HealthTest, ThePlayersHealthShowsTheHitPanelForHalfASecondAndEndsTheGameOnce) {
    Health& hero = health("Hero");
    hero.ChangeHealth(-10.f);
    EXPECT_TRUE(object("HitPanel").activeSelf());
    // Sixteen frames are about 0.53 s, just past the half second.
    runFrames(world, 16, 1.f / 30.f);
    EXPECT_FALSE(object("HitPanel").activeSelf());
    hero.ChangeHealth(-90.f);
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_EQ(log.count("Die"), 1u);
    const auto& lines = log.messages();
    // This needs the counts above: were Die absent from the log, its search would give the end and
    // the comparison would still hold.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "GameOver"), std::find(lines.begin(), lines.end(), "Die"))
        << "the game over comes before the death";
    hero.ChangeHealth(-5.f);
    EXPECT_EQ(log.count("GameOver"), 1u);
}

TEST_F(HealthTest, TheKillingHitTintsTheScreenForItsHalfSecondToo) {
    health("Hero").ChangeHealth(-100.f);
    EXPECT_FALSE(object("Hero").activeSelf()) << "the dead hero is switched off";
    // The panel's timeout has to run on although the hero that set it off is now inactive.
    EXPECT_TRUE(object("HitPanel").activeSelf());
    runFrames(world, 10, 1.f / 30.f);
    EXPECT_TRUE(object("HitPanel").activeSelf()) << "a third of a second in";
    // Eighteen frames in all, 0.6 s after the hit.
    runFrames(world, 8, 1.f / 30.f);
    EXPECT_FALSE(object("HitPanel").activeSelf()) << "the tint does not stay on after the death";
}

TEST_F(HealthTest, APlayerThatCannotDieSinksBelowZeroWithoutAGameOver) {
    Health& hero = health("Hero");
    hero.canDie = false;
    hero.ChangeHealth(-150.f);
    // 100 - 150 is kept as it is; health has no floor at zero.
    EXPECT_FLOAT_EQ(hero.currentHealth, -50.f);
    EXPECT_FALSE(hero.dead);
    EXPECT_EQ(log.count("GameOver"), 0u);
}

TEST_F(HealthTest, PlayerHealthLeavesSmokeOnEveryChangeAndItsDeathHidesTheWholeHero) {
    auto& player = *object("Hero").getComponent<PlayerHealth>();
    auto smokeCount = [&] {
        // The person has no children in the scene, so the child count is the number of smokes
        // left.
        return object("Hero/Person").childCount();
    };
    // Healing at full health leaves the value at 100, but it still counts as a change and leaves
    // smoke.
    player.ChangePlayerHealth(20.f);
    EXPECT_EQ(smokeCount(), 1u);
    // The person stands at height 0, so the smoke appears 3 above it.
    EXPECT_NEAR(object("Hero/Person").child(0).transform().position().y, 3.f, 1e-4f);
    EXPECT_FLOAT_EQ(player.health(), 100.f);
    player.ChangePlayerHealth(-100.f);
    EXPECT_EQ(smokeCount(), 2u);
    EXPECT_FALSE(object("Hero").activeSelf()) << "the root of the hierarchy is switched off";
    EXPECT_EQ(log.count("Die"), 1u);
    EXPECT_EQ(log.count("GameOver"), 1u);
    // This slider belongs to PlayerHealth and is separate from the image that Health fills.
    EXPECT_FLOAT_EQ(object("HealthBar").getComponent<Slider>()->value, 0.f);
    player.ChangePlayerHealth(-1.f);
    EXPECT_EQ(smokeCount(), 3u) << "smoke also after death";
    EXPECT_EQ(log.count("GameOver"), 1u);
}

} // namespace
