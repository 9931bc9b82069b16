#include <gtest/gtest.h>

#include "platform/core/Prefab.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace testing_support;

namespace {

// Every scene of the build list and every template loads, and runs a few seconds without an error.
TEST(SceneDataTest, EveryBuiltSceneAndTemplateLoadsAndRunsCleanly) {
    World world;
    world.scenes().setDataRoot(sourceDir());
    const BuildList& list = world.scenes().buildList();
    ASSERT_EQ(list.at(0)->name, "Main Menu");
    ASSERT_EQ(list.at(2)->name, "CharacterPower");
    for (int index = 0; index < list.size(); ++index) {
        SCOPED_TRACE(list.at(index)->name);
        LogCapture log;
        try {
            world.scenes().loadNow(index);
        } catch (const SceneError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        runFrames(world, 90, 1.f / 30.f);
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        EXPECT_EQ(world.scenes().activeSceneIndex(), index);
    }
    // Templates are copied into the level scene, whose navigation mesh the enemies' agents stand on.
    world.scenes().loadNow(1);
    runFrames(world, 1, 1.f / 30.f);
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "templates")) {
        SCOPED_TRACE(entry.path().string());
        LogCapture log;
        try {
            Prefab::fromTemplate(world.scenes().templates().get(entry.path().stem().string())).instantiate();
        } catch (const SceneError& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_TRUE(log.errors().empty());
    }
}

} // namespace
