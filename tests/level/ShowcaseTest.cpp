/*
 * Works the shipped showcase scene through clicks on its buttons, and checks what follows on
 * screen: panel changes, the level load, the model, its caption and its pose. The fixture loads
 * the scene and runs one frame, after which tests alternate clicks with fixed 1/30 s frames to let
 * animations and loading progress. A separate layout test builds a new world for every combination
 * of phone shape and language, because screen size and language are set before the scene loads.
 */
#include "platform/animation/AnimationSystem.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// The shipped showcase scene, worked through its buttons.
class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow("CharacterPower");
        world.tick(1.f / 30.f);
    }
    void click(const std::string& path) {
        // A failed ASSERT leaves only this helper, so the test is marked as failed but carries on
        // with its next line.
        ASSERT_TRUE(world.system<UiSystem>().click(objectAt(world, path)));
    }
    PoseSample poseAfter(float seconds) {
        // The cast drops part frames: 0.5 s gives 15 frames, while 0.05 s would give 1 and not
        // 1.5.
        runFrames(world, static_cast<int>(seconds * 30.f), 1.f / 30.f);
        return AnimationSystem::poseOf(objectAt(world, "Showcase"));
    }

    World world;
    LogCapture log;
};

TEST_F(ShowcaseTest, PlayOpensTheLevelSelectionOfTheShowcaseItself) {
    click("Canvas/ShowcasePanel/PlayButton");
    world.tick(1.f / 30.f);
    EXPECT_TRUE(objectAt(world, "Canvas/LevelSelectionPanel").activeInHierarchy());
    EXPECT_FALSE(objectAt(world, "Canvas/ShowcasePanel").activeSelf());
    click("Canvas/LevelSelectionPanel/LevelButtons/Level1");
    EXPECT_TRUE(objectAt(world, "Canvas/LoadingScreen").activeSelf());
    // Over six seconds of frames, enough for the loading screen to hand over to the level scene.
    runFrames(world, 200, 1.f / 30.f);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 1) << "the level scene behind the loading screen";
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ShowcaseTest, EveryChangeButtonVisiblyChangesTheModel) {
    // Taken once, before any click, and used as the yardstick for all the cases. This works only
    // because each pass ends with a wait that lets the change finish.
    const PoseSample rest = poseAfter(0.2f);
    struct Case {
        const char* button;
        bool smaller;      // the bee shrinks, the fish flattens
        const char* model; // the form's model, shown from then on
        const char* caption;
    };
    // Both references are held across the clicks: a change swaps the model and the text inside the
    // same components rather than replacing them.
    const MeshRenderer& shownModel = *objectAt(world, "Showcase").getComponent<MeshRenderer>();
    const Text& caption = *objectAt(world, "Canvas/ShowcasePanel/Caption").getComponent<Text>();
    EXPECT_EQ(caption.text, world.system<Localization>().text("forms.person"));
    for (const Case& c : {Case{"PersonToFishButton", true, "fish.gltf", "forms.fish"},
                          Case{"PersonToBeeButton", true, "bee.gltf", "forms.bee"},
                          Case{"FishToPersonButton", false, "person.gltf", "forms.fromFish"},
                          Case{"BeeToPersonButton", false, "person.gltf", "forms.fromBee"}}) {
        SCOPED_TRACE(c.button);
        click(std::string("Canvas/ShowcasePanel/") + c.button);
        EXPECT_EQ(shownModel.model, c.model);
        EXPECT_TRUE(world.system<Localization>().has(c.caption));
        EXPECT_EQ(caption.text, world.system<Localization>().text(c.caption));
        const PoseSample shown = poseAfter(0.5f);
        // Changes differ in kind, so any one of scale, flash or rotation counts as visible. Only
        // the shrinking forms must also show a reduced height.
        const bool changed =
            shown.scale != rest.scale || shown.flash.a > 0.f || shown.rotation != rest.rotation;
        EXPECT_TRUE(changed);
        if (c.smaller) {
            EXPECT_LT(shown.scale.y, 0.8f);
        }
        poseAfter(2.f); // back to the person
    }
    EXPECT_TRUE(log.errors().empty());
}

// The caption and the buttons stay clear of each other and of the phone's edges at every shape, in
// both languages.
TEST(ShowcaseLayoutTest, TheCaptionFitsBesideTheButtonsAtEveryShapeInBothLanguages) {
    for (int language = 0; language < 2; ++language)
        for (const ScreenShape& shape : phoneShapes()) {
            SCOPED_TRACE(shape.name + std::string(language ? " Urdu" : " English"));
            World world;
            Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
            // Size, insets, font and language are in place before the load, so the first layout
            // already uses them.
            world.system<UiSystem>().setScreenSize(shape.pixels);
            world.system<UiSystem>().setSafeInsets(shape.safe);
            world.system<Localization>().setLanguage(language);
            world.scenes().setDataRoot(sourceDir());
            world.scenes().loadNow(2);
            world.tick(1.f / 30.f);
            // Replaces the opening caption with the one for fish to person, so the layout is
            // measured with that text in place.
            world.system<UiSystem>().click(objectAt(world, "Canvas/ShowcasePanel/FishToPersonButton"));
            world.tick(1.f / 30.f);
            // Each problem is added as a non-fatal failure, so one run reports every shape and
            // language instead of stopping at the first.
            for (const std::string& problem : layoutProblems(world, shape))
                ADD_FAILURE() << problem;
        }
}

} // namespace
