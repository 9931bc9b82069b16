/*
 * Loads the shipped level scene for one screen shape and language, brings up one warning or one
 * loss reason, and lets frames pass so that it is laid out. The screen then goes to
 * layoutProblems, and each problem found there becomes a failure of its own. Every combination
 * gets a new World, so no text or panel is left over from the one before.
 */
#include "level/GameManager.h"
#include "platform/localization/Localization.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <gtest/gtest.h>

// Every warning and every reason the game-over panel gives, in both languages, fits its box clear of
// the controls and the phone's edges at each shape from 4:3 to 21:9.

using namespace engine;
using namespace testing_support;

namespace {

// The font, screen, language and level number are all in place before the scene loads, so its
// first frame already runs with them.
void show(World& world, const ScreenShape& shape, int language) {
    Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    world.system<UiSystem>().setScreenSize(shape.pixels);
    world.system<UiSystem>().setSafeInsets(shape.safe);
    world.system<Localization>().setLanguage(language);
    world.settings().setInt("CurrLevel", 1);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    world.tick(1.f / 30.f);
}

// An empty text would fit any box, so it is refused before the layout is looked at.
void expectTidy(World& world, const ScreenShape& shape, const std::string& text) {
    EXPECT_FALSE(text.empty());
    for (const std::string& problem : layoutProblems(world, shape))
        ADD_FAILURE() << problem;
}

TEST(WarningLayoutTest, EachWarningFitsOverTheControlsAtEveryShapeInBothLanguages) {
    for (const char* warning : {"Canvas/WarningText", "Canvas/RobotWarning", "Canvas/HeliWarning"})
        for (int language = 0; language < 2; ++language)
            for (const ScreenShape& shape : phoneShapes()) {
                SCOPED_TRACE(std::string(warning) + " " + shape.name + (language ? " Urdu" : " English"));
                World world;
                show(world, shape, language);
                GameObject& shown = objectAt(world, warning);
                // Switched on directly, without playing up to the cause; the tick that follows
                // gives the scene a frame with the warning in it.
                shown.setActive(true);
                world.tick(1.f / 30.f);
                expectTidy(world, shape, shown.getComponent<Text>()->text);
            }
}

TEST(WarningLayoutTest, EachLossReasonFitsTheGameOverPanelAtEveryShapeInBothLanguages) {
    for (const char* reason :
         {"loss.health", "loss.time", "loss.water", "loss.bee", "loss.building", "loss.sea"})
        for (int language = 0; language < 2; ++language)
            for (const ScreenShape& shape : phoneShapes()) {
                SCOPED_TRACE(std::string(reason) + " " + shape.name + (language ? " Urdu" : " English"));
                World world;
                show(world, shape, language);
                // A reason without a phrase ends the whole test here, including the combinations
                // still to come.
                ASSERT_TRUE(world.system<Localization>().has(reason));
                GameManager::instance->loseBecause(reason);
                // 90 frames of 1/30 s are 3 s.
                for (int frame = 0; frame < 90; ++frame) // the panel glides in
                    world.tick(1.f / 30.f);
                expectTidy(world, shape,
                           objectAt(world, "Canvas/GameOverPanel/Reason").getComponent<Text>()->text);
            }
}

} // namespace
