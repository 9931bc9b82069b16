/*
 * Plays scripted input in a level scene and checks that the hero's guns lock on, kill, fall silent
 * and cycle. The play() helper parses JSON steps and, frame by frame, applies those that are due
 * and then ticks the world. World and input state carry over from one play() call to the next,
 * while the frame numbers in the steps start again at zero. The tests that fire first give the
 * enemy a collider if needed and turn the person, because the lock comes from a ray along that
 * facing.
 */
#include "app/Scenario.h"
#include "combat/Health.h"
#include "combat/WeaponSystem.h"
#include "combat/testing.h"
#include "level/GameManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/weapon/Weapon.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>

// The hero's guns in the shipped level scene, fired by the player's input through the real physics.

using namespace engine;
using namespace testing_support;

namespace {

constexpr float step = 1.f / 30.f;
const char* const harbourEnemy = "Levels/Level1_Harbour/2";

class HeroGunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The level number and the data root are both set before the load, so they are in place
        // when the level's components start in the tick.
        world.settings().setInt("CurrLevel", 1);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        world.tick(step);
    }
    void play(const std::string& steps, double seconds) {
        app::Scenario scenario = app::Scenario::parse(nlohmann::json::parse(steps), "hero steps");
        // Rounded, because a quotient such as 0.1 s over 1/30 s may come out just under 3 and
        // would lose a frame if truncated.
        const int frames = static_cast<int>(std::lround(seconds / step));
        for (int frame = 0; frame < frames; ++frame) {
            // Steps run before the tick, so a press at frame 0 already acts in the first frame.
            scenario.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
            world.tick(step);
        }
    }
    // A harbour enemy with a collider on its own object (the lock-on ray must hit the tagged object);
    // one is given to an enemy that has none.
    GameObject& shootableEnemy() {
        GameObject& enemy = objectAt(world, harbourEnemy);
        if (enemy.getComponent<Collider>()) return enemy;
        BoxCollider& box = enemy.addComponent<BoxCollider>();
        // With its centre 1 up, the box reaches from the enemy's origin to 2 above it.
        box.size = {1.f, 2.f, 1.f};
        box.center = {0.f, 1.f, 0.f};
        return enemy;
    }
    void faceThePersonTowards(const GameObject& target) {
        GameObject& person = objectAt(world, "Hero/ThirdPersonController");
        Vec3 at = target.transform().position();
        // Levelled to the person's own height, so the turn is about the vertical alone and the
        // person doesn't tip.
        at.y = person.transform().position().y;
        person.transform().lookAt(at);
    }
    GameObject& entry(const std::string& name) {
        for (const Ref<GameObject>& e : GameManager::instance->list)
            if (e && e->name() == name) return *e;
        // A missing entry ends the test with its name in the message, where a null reference would
        // crash.
        throw std::runtime_error("no enemy entry " + name);
    }

    World world;
    LogCapture log;
};

struct FireInput {
    const char* name;
    // Both fields are fragments of a step, a key with its value, and are set into the braces after
    // the frame number.
    const char* press;
    const char* release;
};

// Test names and failure messages show the case by its name.
void PrintTo(const FireInput& c, std::ostream* out) {
    *out << c.name;
}

class HeroKillsTest : public HeroGunsTest, public ::testing::WithParamInterface<FireInput> {};

TEST_P(HeroKillsTest, HeldFireKillsTheLockedEnemyAndItsEntryHides) {
    GameObject& enemy = shootableEnemy();
    // This reference and the bar below are still read after the kill, which works because a dead
    // enemy is deactivated and not destroyed.
    Health& health = *enemy.getComponent<Health>();
    GameObject& bar = entry("2").child(0).child(0);
    faceThePersonTowards(enemy);
    play("[]", 0.5);
    // The aiming object's ray along the person's facing has locked on to it.
    combat::testing& finder = *objectAt(world, "Hero/Player").getComponent<combat::testing>();
    // Stops the test here if there is no lock, as the damage checks below depend on it.
    ASSERT_EQ(finder.CurrentTarget.get(), &enemy);

    // Nothing releases the control, so fire stays held through this call and the empty one below:
    // three seconds in all.
    play(std::string(R"([{"frame": 0, )") + GetParam().press + "}]", 1.0);
    EXPECT_LT(health.currentHealth, health.maxHealth);
    // Hurt but alive after a second: the kill has to take several hits and can't come from a
    // single one.
    EXPECT_GT(health.currentHealth, 0.f);
    EXPECT_LT(bar.getComponent<Image>()->fillAmount, 1.f);
    play("[]", 2.0);
    EXPECT_TRUE(health.dead);
    EXPECT_FALSE(enemy.activeSelf());
    // The last hit may take more than is left, so the bar can end below zero.
    EXPECT_LE(bar.getComponent<Image>()->fillAmount, 0.f);
    EXPECT_FALSE(entry("2").activeSelf());
    EXPECT_EQ(log.count("Die"), 1u);

    // Let go: the gun falls silent.
    const Weapon& rifle = *objectAt(world, "Hero/ThirdPersonController/Gun").getComponent<Weapon>();
    // These six frames let the release take effect before the shots are counted.
    play(std::string(R"([{"frame": 0, )") + GetParam().release + "}]", 0.2);
    const int fired = rifle.shotsFired();
    play("[]", 1.0);
    EXPECT_EQ(rifle.shotsFired(), fired);
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HeroKillsTest,
    ::testing::Values(FireInput{"FireKey", R"("pressButton": "Fire")", R"("releaseButton": "Fire")"},
                      FireInput{"TouchFireControl", R"("press": "Canvas/Controls/BeamButton")",
                                R"("release": "Canvas/Controls/BeamButton")"}),
    [](const ::testing::TestParamInfo<FireInput>& info) { return info.param.name; });

TEST_F(HeroGunsTest, WithNoLockTheGunsShootStraightAhead) {
    GameObject& enemy = shootableEnemy();
    faceThePersonTowards(enemy);
    // Turned a little away, so the aim ray misses and nothing is locked: the shots miss too.
    objectAt(world, "Hero/ThirdPersonController").transform().rotate(axes::up, 20.f, Space::World);
    play("[]", 0.1); // the level's enemies reach their first frame
    // Read after the first frames, so that it holds the health the enemy starts with in play.
    const float before = enemy.getComponent<Health>()->currentHealth;
    ASSERT_GT(before, 0.f);
    play(R"([{"frame": 0, "pressButton": "Fire"}])", 1.0);
    EXPECT_EQ(objectAt(world, "Hero/Player").getComponent<combat::testing>()->CurrentTarget.get(), nullptr);
    // Proves that the gun did fire; without this, unchanged health would say nothing about the
    // aim.
    EXPECT_GT(objectAt(world, "Hero/ThirdPersonController/Gun").getComponent<Weapon>()->shotsFired(), 3);
    EXPECT_EQ(enemy.getComponent<Health>()->currentHealth, before);
}

TEST_F(HeroGunsTest, TheScrollWheelCyclesTheHerosThreeGunsBothWays) {
    auto active = [&] {
        // Joins the names of all active guns, so two shown at once would give GunBeamGun and fail
        // the comparison.
        std::string shown;
        for (const char* gun : {"Gun", "BeamGun", "Launcher"})
            if (objectAt(world, std::string("Hero/ThirdPersonController/") + gun).activeSelf()) shown += gun;
        return shown;
    };
    EXPECT_EQ(active(), "Gun");
    // One notch of the wheel: the axis is up for a single frame and then set back, or later frames
    // would read it as more scrolling.
    const char* up =
        R"([{"frame": 0, "axis": "Mouse ScrollWheel", "value": 1}, {"frame": 1, "axis": "Mouse ScrollWheel", "value": 0}])";
    const char* down =
        R"([{"frame": 0, "axis": "Mouse ScrollWheel", "value": -1}, {"frame": 1, "axis": "Mouse ScrollWheel", "value": 0}])";
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        play(up, 0.1);
        seen.push_back(active());
    }
    play(down, 0.1);
    seen.push_back(active());
    // Three notches up pass BeamGun and Launcher and wrap round to Gun; one notch down from Gun
    // wraps the other way to Launcher.
    EXPECT_EQ(seen, (std::vector<std::string>{"BeamGun", "Launcher", "Gun", "Launcher"}));
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
