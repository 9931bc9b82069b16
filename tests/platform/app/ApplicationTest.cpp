/*
 * Runs a World and checks that the static Application calls read and change the state of its
 * systems: quit requests raised from an update hook, cursor visibility shared with Input, and the
 * clock's target frame rate.
 */
#include "platform/app/Application.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

TEST(ApplicationTest, AQuitFromAHookIsRequestedOnItsOwnWorld) {
    World world;
    Recorder& quitter = world.createObject("quitter").addComponent<Recorder>();
    quitter.onUpdateAction = [](Recorder&) { Application::quit(); };
    EXPECT_FALSE(Application::quitRequested());
    world.tick(1.f / 30.f);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_TRUE(world.system<Application>().isQuitRequested());
    {
        // While this second World exists the static query answers false, although the request made
        // on the first one has not been cleared yet.
        World fresh;
        EXPECT_FALSE(Application::quitRequested());
    }
    world.system<Application>().clearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
}

TEST(ApplicationTest, CursorAndFrameRate) {
    World world;
    LogCapture log;
    EXPECT_TRUE(Application::cursorVisible());
    Application::setCursorVisible(false);
    EXPECT_FALSE(Input::cursorVisible());
    EXPECT_FALSE(Application::cursorVisible());

    Application::setTargetFrameRate(60);
    EXPECT_EQ(world.clock().targetFrameRate(), 60);
    // Zero is refused with one warning, so the 60 set before stays in force.
    Application::setTargetFrameRate(0);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_THAT(log.warnings(), ::testing::ElementsAre("Application: ignored target frame rate 0"));
}

} // namespace
