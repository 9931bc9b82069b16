/*
 * Feeds made-up SDL key events to an input mapper over a world without a window and checks which
 * widgets answer. The events go straight to the mapper's handle(), so SDL's own queue takes no
 * part. One test builds a tiny scene from text in which names and shortcuts disagree; the other
 * loads the shipped level and runs frames between key presses.
 */
#include "app/window/InputMapper.h"

#include "platform/core/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

// Keys and controller buttons work the widgets whose shortcut names their action, whatever the
// widgets are called.

using namespace engine;
using namespace testing_support;

namespace {

// Sends one full tap, down and then up, so it does not matter which of the two the mapper acts on.
// The event is zeroed first, so it carries no modifiers and is not marked as a key repeat.
void press(app::InputMapper& mapper, SDL_Keycode key, SDL_Scancode code) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = code;
        mapper.handle(event);
    }
}

// Planted fault this fails on: the mapper clicking a button by its name again ("BombButton").
TEST(InputMapperTest, AKeyClicksTheWidgetCarryingItsShortcutAndNoOtherOfTheSameName) {
    TempDir dir;
    World world;
    loadSceneText(world, R"({"objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": 2, "name": "Drops", "components": [{"type": "Panel", "size": [100, 100]}]},
        {"id": 3, "name": "Kept", "components": [{"type": "Panel", "size": [100, 100]}]},
        {"id": 4, "name": "Anything", "position": [300, 0, 0], "components": [
          {"type": "Button", "shortcut": "bomb", "onClick": [{"target": "#2:Panel", "method": "hide"}]}]},
        {"id": 5, "name": "BombButton", "position": [-300, 0, 0], "components": [
          {"type": "Button", "onClick": [{"target": "#3:Panel", "method": "hide"}]}]}
      ]}
    ]})",
                  dir);
    app::InputMapper mapper(world, nullptr);
    press(mapper, SDLK_b, SDL_SCANCODE_B);
    // Drops is hidden by the button whose shortcut is "bomb", Kept by the one merely called
    // BombButton; the state of the two panels therefore tells which button was clicked.
    EXPECT_FALSE(objectAt(world, "Canvas/Drops").activeSelf());
    EXPECT_TRUE(objectAt(world, "Canvas/Kept").activeSelf());
}

TEST(InputMapperTest, OnTheShippedLevelEscapePausesAndResumesAndXChoosesTheFish) {
    World world;
    world.settings().setInt("CurrLevel", 1);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    runFrames(world, 10, 1.f / 30.f);
    app::InputMapper mapper(world, nullptr);
    GameObject& pausePanel = objectAt(world, "Canvas/PausePanel");
    // Without this check a panel that was open from the start would make the first expectation
    // pass with no key handled.
    ASSERT_FALSE(pausePanel.activeInHierarchy());
    press(mapper, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    runFrames(world, 2, 1.f / 30.f);
    EXPECT_TRUE(pausePanel.activeInHierarchy()) << "Esc pauses";
    press(mapper, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    runFrames(world, 2, 1.f / 30.f);
    EXPECT_FALSE(pausePanel.activeInHierarchy()) << "Esc again resumes";

    press(mapper, SDLK_x, SDL_SCANCODE_X);
    // Read with no frame run since the key press, so the slider must move while the event itself
    // is handled.
    EXPECT_EQ(objectAt(world, "Canvas/Controls/PlayerSlider").getComponent<Slider>()->value, 0.f);
}

} // namespace
