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
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
    // Physics still steps 50 times per real second.
    const double before = world.clock().time();
    runFrames(world, 30, 1.f / 30.f);
    EXPECT_NEAR(world.clock().time() - before, 0.25, 1e-4);
    world.system<InputState>().releaseKey(Key::Q);
    world.tick(1.f / 30.f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SlowMotionTest, ItUndoesAPauseOnTheNextFrameUnlessSwitchedOff) {
    GameManager::instance->SetPauseState(true);
    EXPECT_EQ(Time::timeScale(), 0.f);
    world.tick(1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 1.f) << "the slow-motion writer rewrites the scale every frame";
    world.findObjectOfType<SlowMotion>()->enableSloMo = false;
    GameManager::instance->SetPauseState(true);
    runFrames(world, 5);
    EXPECT_EQ(Time::timeScale(), 0.f);
}

} // namespace
