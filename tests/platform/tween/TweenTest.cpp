/*
 * Checks tweens by stepping a world through fixed frames and reading the object's transform
 * between them. Each test starts a tween on one shared panel, ticks for part or all of its time
 * and compares position or angle with the target. Some also check that no tween is left in the
 * system.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

class TweenTest : public ::testing::Test {
protected:
    // Must stay the first member, because the two references below are initialised from it in
    // order of declaration.
    World world;
    GameObject& panel = world.createObject("panel");
    Transform& t = panel.transform();
};

TEST_F(TweenTest, MoveToEasesOutAndArrivesOnTime) {
    t.setPosition({0, 900, 0});
    Tween::moveTo(panel, {.position = Vec3(0.f), .time = 2.f});
    // Ten frames of 0.1 make one of the two seconds. A linear move would still be at 450, while
    // the check allows less than 45.
    runFrames(world, 10, 0.1f);
    EXPECT_LT(t.position().y, 900.f * 0.05f) << "ease-out: most of the way after half the time";
    EXPECT_GT(t.position().y, 0.f);
    runFrames(world, 10, 0.1f);
    EXPECT_EQ(t.position(), Vec3(0.f));
    EXPECT_EQ(world.system<TweenSystem>().size(), 0u);
}

TEST_F(TweenTest, ANewTweenOfTheSameKindReplacesTheOldOneAndOthersRunBeside) {
    Tween::moveTo(panel, {.position = Vec3(10, 0, 0), .time = 1.f, .easing = Ease::Linear});
    Tween::rotateTo(panel, {.rotation = Vec3(0, 90, 0), .time = 1.f});
    runFrames(world, 5, 0.1f);
    // Starts about halfway through the first move, near x = 5, so x must not grow beyond that.
    Tween::moveTo(panel, {.position = Vec3(0, 0, 10), .time = 1.f, .easing = Ease::Linear});
    float largestX = 0.f;
    // Twelve frames give 1.2 seconds, a margin over the tween's one second.
    for (int i = 0; i < 12; ++i) {
        world.tick(0.1f);
        largestX = std::max(largestX, t.position().x);
    }
    EXPECT_LE(largestX, 5.f + 1e-3f) << "the first move stopped where it was";
    EXPECT_NEAR(glm::distance(t.position(), Vec3(0, 0, 10)), 0.f, 1e-3f);
    EXPECT_NEAR(t.eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(TweenTest, TweensStandStillAtTimeScaleZeroAndEndWithTheirObject) {
    Tween::moveTo(panel, {.position = Vec3(10, 0, 0), .time = 1.f});
    world.clock().setTimeScale(0.f);
    runFrames(world, 20, 0.1f);
    EXPECT_EQ(t.position(), Vec3(0.f));
    world.clock().setTimeScale(1.f);
    world.destroy(panel);
    // Covers just 0.3 of the tween's second, so it must end because its object is gone.
    runFrames(world, 3, 0.1f);
    EXPECT_EQ(world.system<TweenSystem>().size(), 0u);
}

TEST_F(TweenTest, LookToTurnsTheForwardAxisToThePoint) {
    t.setPosition({0, 0, 0});
    Tween::lookTo(panel, {.looktarget = Vec3(10, 0, 0), .time = 0.5f});
    runFrames(world, 6, 0.1f);
    EXPECT_NEAR(t.forward().x, 1.f, 1e-4f);
}

TEST_F(TweenTest, APunchSwingsAwayAndComesBackToWhereItWas) {
    t.setPosition({1, 2, 3});
    Tween::punchPosition(panel, {.amount = Vec3(0, 1, 0), .time = 1.f});
    float farthest = 0.f;
    for (int i = 0; i < 12; ++i) {
        world.tick(0.05f);
        farthest = std::max(farthest, std::abs(t.position().y - 2.f));
    }
    EXPECT_GT(farthest, 0.3f);
    // Brings the total to 1.6 seconds, past the end of the punch.
    runFrames(world, 20, 0.05f);
    EXPECT_EQ(t.position(), Vec3(1, 2, 3));
}

TEST_F(TweenTest, RotateUpdateNearlyArrivesWithinItsTime) {
    struct Spinner : Behaviour {
        void onUpdate() override {
            // Called again on each update with the same target. Fifteen frames make half a second,
            // after which two degrees may remain.
            Tween::rotateUpdate(gameObject(), {.rotation = Vec3(0, 120, 0), .time = 0.5f});
        }
    };
    panel.addComponent<Spinner>();
    runFrames(world, 15, 1.f / 30.f);
    EXPECT_NEAR(t.eulerAngles().y, 120.f, 2.f);
}

} // namespace
