/*
 * Drives a game session inside the test process and checks how it starts, steps and ends. The
 * tests build options rooted at the source tree, open the session and then load the scene, with
 * one error stream collecting what the calls report. The scene tests pin down which scene a given
 * text leads to; the last test hands over settings, plays frames and finishes.
 */
#include "app/GameSession.h"

#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/BinaryRun.h"
#include "support/CaseName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace app {
namespace {

using testing::HasSubstr;
using testing_support::sourceDir;

GameSessionOptions sessionOn(std::string scene) {
    GameSessionOptions options;
    options.dataRoot = sourceDir();
    options.scene = std::move(scene);
    return options;
}

struct SceneNameCase {
    std::string name;
    std::string scene;
    // A scene loaded by its file path reports -1 here, although its name is the same as that of
    // the scene at index 2.
    int buildIndex;
    std::string sceneName;
};

void PrintTo(const SceneNameCase& c, std::ostream* out) {
    *out << c.name << " '" << c.scene << "'";
}

class GameSessionSceneTest : public testing::TestWithParam<SceneNameCase> {};

TEST_P(GameSessionSceneTest, EveryFrontEndLoadsTheSameSceneForAName) {
    const SceneNameCase& c = GetParam();
    GameSession session(sessionOn(c.scene));
    std::ostringstream err;
    // && stops at the first call that fails, so open() is not tried on a scenario that could not
    // be read.
    ASSERT_TRUE(session.readScenario(err) && session.open(err));
    ASSERT_TRUE(session.loadScene(err)) << err.str();
    EXPECT_EQ(session.world().scenes().activeSceneIndex(), c.buildIndex);
    EXPECT_EQ(session.world().scenes().activeSceneName(), c.sceneName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, GameSessionSceneTest,
    testing::Values(SceneNameCase{"Empty", "", 0, "Main Menu"},
                    SceneNameCase{"Index", "2", 2, "CharacterPower"},
                    SceneNameCase{"BuildListName", "CharacterPower", 2, "CharacterPower"},
                    SceneNameCase{"File", "scenes/character_power.json", -1, "CharacterPower"}),
    [](const auto& info) { return testing_support::caseName(info.param.name.c_str()); });

TEST(GameSessionTest, AnUnknownSceneIsRefusedOnTheErrorStream) {
    GameSession session(sessionOn("Nowhere"));
    std::ostringstream err;
    ASSERT_TRUE(session.open(err));
    // A bad name does not stop open(); loadScene() is the call that refuses it and names it in the
    // message.
    EXPECT_FALSE(session.loadScene(err));
    EXPECT_THAT(err.str(), HasSubstr("Nowhere"));
}

TEST(GameSessionTest, GivenSettingsComeBeforeTheSceneAndFramesAdvanceTheRun) {
    GameSessionOptions options = sessionOn("0");
    options.settings = {{"CurrLevel", 2}};
    GameSession session(std::move(options));
    std::ostringstream err;
    ASSERT_TRUE(session.open(err) && session.loadScene(err));
    EXPECT_EQ(session.store().getInt("CurrLevel"), 2) << "given settings are in the store before the scene";
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(session.frame([] { return 1.f / 30.f; }, err));
    EXPECT_EQ(session.framesPlayed(), 6u);
    // Six frames of 1/30 s make 0.2 s; the tolerance takes up the rounding of the float step.
    EXPECT_NEAR(session.elapsed(), 0.2, 1e-6);
    EXPECT_EQ(session.frameRate(60), 60);
    EXPECT_EQ(session.finish(err), 0) << err.str();
}

} // namespace
} // namespace app
