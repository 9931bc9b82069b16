// The enemies of the shipped level scene, through its real physics and navigation mesh.
#include "combat/Health.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAI2.h"
#include "enemies/EnemyAINew.h"
#include "enemies/EnemyContoller.h"
#include "level/SlowMotion.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/weapon/Weapon.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 30.f;
const char* const levelRoots[] = {"Levels/Level0_Tutorial", "Levels/Level1_Harbour",
                                  "Levels/Level2_ControlRoom", "Levels/Level3_Ship"};

class ShippedLevelTest : public ::testing::Test {
protected:
    void start(int level) {
        root = levelRoots[level];
        world.settings().setInt("CurrLevel", level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        if (auto* slowMotion = world.findObjectOfType<SlowMotion>()) slowMotion->enableSloMo = false;
        world.tick(frame);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    GameObject& enemy(const std::string& name) { return object(root + "/" + name); }
    template <class T> T& on(const std::string& name) { return *enemy(name).getComponent<T>(); }
    Weapon& gunOf(const std::string& name) { return *enemy(name).findChild("Gun")->getComponent<Weapon>(); }
    GameObject& person() { return object("Hero/ThirdPersonController"); }
    Health& heroHealth() { return *object("Hero").getComponent<Health>(); }
    // Stands the person (the form in play) somewhere; the aiming object follows within 0.15 s.
    void placeHero(const Vec3& at) {
        person().transform().setPosition(at);
        run(0.2f);
    }
    void run(float seconds) { runFrames(world, static_cast<int>(seconds / frame + 0.5f), frame); }
    float distanceToHero(const std::string& name) {
        return glm::distance(enemy(name).transform().position(), person().transform().position());
    }

    std::string root;
    World world;
    LogCapture log;
};

TEST_F(ShippedLevelTest, SoldierPatrolsChasesTheHeroInSightAndLobsAShellEveryPauseWithinReach) {
    start(1);
    EnemyAI& soldier = on<EnemyAI>("0");
    const Vec3 from = enemy("0").transform().position();
    run(6.f);
    EXPECT_GT(glm::distance(enemy("0").transform().position(), from), 3.f) << "it patrols";
    EXPECT_FALSE(soldier.playerInSightRange);

    // The hero steps into sight: the soldier runs at it, then stops within reach and fires.
    const Vec3 at = enemy("0").transform().position();
    placeHero({at.x - 30.f, 61.f, at.z});
    EXPECT_TRUE(soldier.playerInSightRange);
    EXPECT_FALSE(soldier.playerInAttackRange);
    const float before = distanceToHero("0");
    run(2.f);
    EXPECT_LT(distanceToHero("0"), before - 3.f) << "it closes in";

    std::vector<float> shots;
    for (int i = 0; i < 300 && shots.size() < 4; ++i) {
        const bool wasReloading = soldier.alreadyAttacked;
        world.tick(frame);
        if (soldier.alreadyAttacked && !wasReloading) shots.push_back(Time::time());
    }
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_TRUE(soldier.playerInAttackRange);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_NEAR(shots[i] - shots[i - 1], soldier.timeBetweenAttacks, 2 * frame);
    EXPECT_LT(heroHealth().currentHealth, 100.f) << "the shells burst at the hero's feet";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ShippedLevelTest, GunnerWalksItsWaypointsAndFiresOnlyBetweenItsClipEventsWhileTheHeroIsNear) {
    start(1);
    EnemyContoller& gunner = on<EnemyContoller>("2");
    Weapon& gun = gunOf("2");
    // Out of range it walks, playing "walkforward", gun silent.
    std::vector<bool> headings;
    for (int i = 0; i < 30 * 30; ++i) {
        world.tick(frame);
        if (headings.empty() || headings.back() != gunner.waypoint1) headings.push_back(gunner.waypoint1);
        EXPECT_FALSE(gun.fireRequest);
    }
    EXPECT_GE(headings.size(), 3u) << "back and forth between the two waypoints";
    auto& clips = *gunner.robot->getComponent<ClipAnimation>();
    EXPECT_EQ(clips.playingClip(), "walkforward");

    // The hero comes within the look radius: the gunner stops, faces it and plays "fire", whose
    // events switch the gun on at 0.3 s and off at 0.9 s of each 1.2 s pass.
    const Vec3 at = enemy("2").transform().position();
    // Along its own walk, towards the middle of it: deck under the hero's feet.
    const Vec3 middle =
        (gunner.walkPoint1->transform().position() + gunner.walkPoint2->transform().position()) * 0.5f;
    placeHero({at.x + (middle.x > at.x ? 15.f : -15.f), 61.f, at.z});
    EXPECT_TRUE(gunner.agent->isStopped);
    EXPECT_EQ(clips.playingClip(), "fire");
    int onFrames = 0, offFrames = 0;
    for (int i = 0; i < 72; ++i) {
        world.tick(frame);
        const float t = clips.time();
        if (t > 0.3f + frame && t < 0.9f - frame) {
            EXPECT_TRUE(gun.fireRequest) << "at " << t;
        }
        if (t < 0.3f - frame || t > 0.9f + frame) {
            EXPECT_FALSE(gun.fireRequest) << "at " << t;
        }
        (gun.fireRequest ? onFrames : offFrames)++;
    }
    EXPECT_GT(onFrames, 20);
    EXPECT_GT(offFrames, 20);
    EXPECT_GT(gun.shotsFired(), 0);
    EXPECT_LT(heroHealth().currentHealth, 100.f);

    // Leaving the radius stops the fire in the same frame, also in the middle of the clip.
    for (int i = 0; i < 300 && !gun.fireRequest; ++i)
        world.tick(frame);
    ASSERT_TRUE(gun.fireRequest) << "the fire clip switches the gun on again within 5 s";
    placeHero({at.x, 61.f, at.z - 60.f});
    EXPECT_FALSE(gun.fireRequest);
    EXPECT_FALSE(gunner.agent->isStopped);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ShippedLevelTest, RobotTurretFiresOnlyWithinItsLookRadiusAndSwitchesItsPose) {
    start(1);
    Enemy& turret = on<Enemy>("3");
    Weapon& gun = gunOf("3");
    const Vec3 at = enemy("3").transform().position();
    struct Case {
        float distance;
        bool firing;
    };
    for (const Case& c : {Case{turret.lookRadius + 6.f, false}, Case{turret.lookRadius - 4.f, true},
                          Case{turret.lookRadius + 6.f, false}, Case{turret.lookRadius - 10.f, true}}) {
        placeHero({at.x, 61.f, at.z - c.distance});
        const int shotsBefore = gun.shotsFired();
        run(1.f);
        EXPECT_EQ(gun.fireRequest, c.firing) << "hero " << c.distance << " away";
        EXPECT_EQ(gun.shotsFired() > shotsBefore, c.firing) << "hero " << c.distance << " away";
        auto& animator = *enemy("3").getComponent<Animator>();
        EXPECT_EQ(animator.avatar, c.firing ? "fire" : "idle");
        EXPECT_EQ(animator.currentStateName(), c.firing ? "Fire" : "Idle");
        if (c.firing) {
            const Vec3 toHero = glm::normalize(person().transform().position() - at);
            EXPECT_GT(glm::dot(enemy("3").transform().forward(), toHero), 0.95f);
        }
    }
    // Out of range the idle pose is kept up every frame, whoever set another.
    placeHero({at.x, 61.f, at.z - turret.lookRadius - 6.f});
    run(1.f);
    auto& animator = *enemy("3").getComponent<Animator>();
    ASSERT_EQ(animator.avatar, "idle");
    animator.setAvatar("fire");
    world.tick(frame);
    EXPECT_EQ(animator.avatar, "idle");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ShippedLevelTest, ATurretKillsAHeroThatStaysInFrontOfItAndTheLevelIsLost) {
    start(1);
    const Vec3 at = enemy("6").transform().position();
    placeHero({at.x - 12.f, 61.f, at.z});
    float died = -1.f;
    for (int i = 0; i < 30 * 120 && died < 0.f; ++i) {
        world.tick(frame);
        if (heroHealth().dead) died = Time::time();
    }
    ASSERT_GT(died, 0.f) << "health left " << heroHealth().currentHealth;
    EXPECT_GT(died, 15.f) << "a single turret leaves time to fight back or run";
    EXPECT_EQ(log.count("GameOver"), 1u);
    EXPECT_FALSE(person().activeSelf()) << "game over hides the form in play";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ShippedLevelTest, FlyersAndRoamersRoamFarCloseInAndFireNearWhileTheStillGunnerHoldsItsGround) {
    start(2);
    const Vec3 stillAt = enemy("4").transform().position();
    const Vec3 flyerFrom = enemy("0").transform().position();
    placeHero({1100.f, 61.f, 1140.f}); // far from every one of them
    run(3.f);
    EXPECT_GT(glm::distance(enemy("0").transform().position(), flyerFrom), 5.f) << "the flyer roams";
    for (const char* far : {"0", "7"}) {
        const Vec3 p = enemy(far).transform().position();
        EXPECT_NEAR(p.y, 100.f, 15.f) << far << " roams near its height";
    }

    // The hero in the flyer's middle band: it turns to the hero and closes in.
    EnemyAI2& flyer = on<EnemyAI2>("0");
    const Vec3 f = enemy("0").transform().position();
    placeHero({f.x + 60.f, 61.f, f.z});
    const float before = distanceToHero("0");
    run(1.f);
    EXPECT_LT(distanceToHero("0"), before - 2.f);
    // Near: it fires at the hero.
    placeHero({f.x + 15.f, 61.f, f.z});
    run(2.f);
    EXPECT_TRUE(flyer.weapon->fireRequest);
    EXPECT_GT(flyer.weapon->shotsFired(), 0);

    // The stationary gunner never moves; near, with the hero in its ray, it fires.
    placeHero({stillAt.x + 10.f, 61.f, stillAt.z});
    run(1.f);
    EXPECT_TRUE(on<EnemyAI2>("4").weapon->fireRequest);
    placeHero({stillAt.x + 45.f, 61.f, stillAt.z}); // its middle band: silent
    run(0.5f);
    EXPECT_FALSE(on<EnemyAI2>("4").weapon->fireRequest);
    EXPECT_EQ(enemy("4").transform().position(), stillAt);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ShippedLevelTest, UnderwaterTurretEngagesTheFishNearItOnly) {
    start(2);
    const Vec3 at = enemy("5").transform().position();
    placeHero({at.x, 45.f, at.z - 40.f});
    run(0.5f);
    EXPECT_FALSE(gunOf("5").fireRequest);
    placeHero({at.x, 45.f, at.z - 15.f});
    run(0.5f);
    EXPECT_TRUE(gunOf("5").fireRequest);
    EXPECT_EQ(enemy("5").getComponent<Animator>(), nullptr) << "only robot turrets carry a pose";
}

TEST_F(ShippedLevelTest, SeaFloorWalkerRoamsTheFloorAndFiresAtTheHeroNearIt) {
    start(3); // the ship's walker that hunts the hero (the tutorial's holds its place for the lesson)
    EnemyAINew& walker = on<EnemyAINew>("7");
    const Vec3 from = enemy("7").transform().position();
    placeHero({900.f, 61.f, 900.f});
    run(5.f);
    EXPECT_GT(glm::distance(enemy("7").transform().position(), from), 3.f);
    EXPECT_NEAR(walker.randomPoint.y, 33.4f, 1e-4f);
    EXPECT_FALSE(walker.weapon->fireRequest);
    const Vec3 p = enemy("7").transform().position();
    placeHero({p.x + 8.f, 40.f, p.z});
    run(0.5f);
    EXPECT_TRUE(walker.weapon->fireRequest);
    EXPECT_LT(walker.distance, walker.PlayerDetectionDistance * 0.5f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// Every level runs a minute with the hero standing at its start: nothing errs, and no enemy is
// in reach of the start at once (the player gets its bearings first).
TEST_F(ShippedLevelTest, EveryLevelRunsCleanAndStartsOutOfReach) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(levelRoots[level]);
        start(level);
        run(5.f);
        EXPECT_FLOAT_EQ(heroHealth().currentHealth, 100.f);
        run(55.f);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        // The engine's own bookkeeping holds after a minute of play, also in builds that do not
        // check it every frame.
        const std::vector<std::string> problems = world.validationProblems();
        EXPECT_TRUE(problems.empty()) << problems.front();
        log.clear();
    }
}

} // namespace
