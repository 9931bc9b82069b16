/*
 * Loads the level scene into a world stepped by hand and checks how slow motion on the Q key
 * shares the global time scale with the pause and with the freeze after a won level. Each test
 * presses keys or calls the GameManager, then runs frames so that the input has been acted on
 * before Time is read. The main rule is that a scale of 0 set by the game wins over the key,
 * whichever came first.
 */
#include "level/SlowMotion.h"

#include "level/GameManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputState.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

class SlowMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1); // the level scene holds an enabled SlowMotion
        world.tick(1.f / 30.f);
    }
    World world;
};

TEST_F(SlowMotionTest, HoldingQSlowsTheWorldToAQuarterWithAMatchingPhysicsStep) {
    world.system<InputState>().pressKey(Key::Q);
    world.tick(1.f / 30.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    // The step shrinks with the scale, 0.02 * 0.25 = 0.005, so game time running at a quarter of
    // its speed still fills 50 steps in a real second.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
    // Physics still steps 50 times per real second.
    const double before = world.clock().time();
    // 30 frames of 1/30 s make one real second, which the scale turns into 0.25 s of game time.
    runFrames(world, 30, 1.f / 30.f);
    EXPECT_NEAR(world.clock().time() - before, 0.25, 1e-4);
    world.system<InputState>().releaseKey(Key::Q);
    world.tick(1.f / 30.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, APauseHoldsUntilResumedWhateverTheKeyDoes) {
    InputState& input = world.system<InputState>();
    GameManager::instance->SetPauseState(true);
    runFrames(world, 10, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f) << "the slow motion leaves the scale alone while Q is untouched";
    input.pressKey(Key::Q);
    runFrames(world, 3, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f) << "Q does not wake a paused world";
    input.releaseKey(Key::Q);
    runFrames(world, 3, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
    GameManager::instance->SetPauseState(false);
    world.tick(1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, APauseMadeInSlowMotionHoldsWhenQIsLetGo) {
    InputState& input = world.system<InputState>();
    input.pressKey(Key::Q);
    world.tick(1.f / 30.f);
    ASSERT_FLOAT_EQ(Time::timeScale(), 0.25f);
    GameManager::instance->SetPauseState(true);
    // Q is let go while the pause is on: the release has to bring back the 0.02 step without also
    // writing 1 to the scale, which would end the pause.
    input.releaseKey(Key::Q);
    runFrames(world, 5, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f) << "the normal step is back for the resume";
}

TEST_F(SlowMotionTest, TheFreezeAfterAWonLevelHolds) {
    GameManager::instance->levelComplete();
    runFrames(world, 60, 1.f / 30.f); // the freeze comes 1.2 s after the panel
    EXPECT_EQ(Time::timeScale(), 0.f);
    runFrames(world, 60, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
}

TEST_F(SlowMotionTest, SwitchedOffItIgnoresQ) {
    world.findObjectOfType<SlowMotion>()->enableSloMo = false;
    world.system<InputState>().pressKey(Key::Q);
    runFrames(world, 5, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 1.f);
}

} // namespace
