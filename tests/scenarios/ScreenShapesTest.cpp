/*
 * Plays the shipped scenes to chosen moments, at every phone shape, and has layoutProblems judge
 * what is on the screen. A Moment holds the scene, level, language and input steps, and play()
 * turns it into a running World that the tests then inspect. One more test looks for the sound
 * settings by path, since a control that is missing altogether is not a layout problem. The last
 * test turns the checker on a scene with deliberate faults, to show that it reports them and stays
 * quiet about pieces that are covered or properly stacked.
 */
#include "app/Scenario.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/CaseName.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

// The shipped scenes at every phone shape from 4:3 to 21:9: nothing the player needs leaves the
// screen or its safe area, no two controls or labels lie on each other, text wraps in its box,
// and text and controls keep their size on a 6-inch phone.

using namespace engine;
using namespace testing_support;

namespace {

// One screen to look at: the scene index to load, the level stored as CurrLevel, the input steps
// as JSON text, and how many seconds to play before looking.
struct Moment {
    const char* name;
    int scene;
    int level;
    const char* steps;
    double seconds;
    int language = 0; // the index into the phrase tables' languages: 1 is Urdu, whose phrases run longer
};

// Test names and failure messages show the case by its name.
void PrintTo(const Moment& c, std::ostream* out) {
    *out << c.name;
}

// Three clicks, 0.1 s apart, page through the help that covers the menu on a first start. At 30
// frames a second each click falls in a frame of its own.
constexpr const char* pastHelp =
    R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
        {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}])";
// The fourth click comes after the help has gone. The moments that use these longer lists play for
// 0.6 s instead of 0.5 s, which leaves some frames for the new panel.
constexpr const char* pastHelpThenStart =
    R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
        {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.4, "click": "Canvas/MainPanel/StartButton"}])";
constexpr const char* pastHelpThenOptions =
    R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
        {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.4, "click": "Canvas/MainPanel/OptionsButton"}])";
constexpr const char* pastHelpThenHowToPlay =
    R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
        {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.4, "click": "Canvas/MainPanel/HelpButton"}])";

// The names become test names and so must stay distinct. The order matters as well:
// OptionsOnScreenTest picks the options row by its index.
const Moment moments[] = {
    {"first start with the help", 0, 0, "[]", 0.5},
    {"menu", 0, 0, pastHelp, 0.5},
    {"level selection", 0, 0, pastHelpThenStart, 0.6},
    {"options", 0, 0, pastHelpThenOptions, 0.6},
    {"a level's start as the person", 1, 1, "[]", 1.0},
    {"a level's start as the fish", 1, 1,
     R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0}])", 3.0},
    {"a level's start as the bee", 1, 1,
     R"([{"time": 0.2, "slide": "Canvas/Controls/PlayerSlider", "value": 0.5}])", 3.0},
    {"the tutorial's first dialogue", 1, 0, "[]", 3.0},
    {"the pause panel", 1, 1, R"([{"time": 0.2, "call": "GameManager.SetPauseState", "arg": true}])", 0.5},
    {"the results with stars", 1, 1, R"([{"time": 0.2, "call": "UIManager.levelComplete"}])", 4.0},
    {"the level lost", 1, 1, R"([{"time": 0.2, "message": "ChangeHealth", "object": "Hero", "arg": -100.0}])",
     4.0},
    {"first start with the help in Urdu", 0, 0, "[]", 0.5, 1},
    {"menu in Urdu", 0, 0, pastHelp, 0.5, 1},
    {"level selection in Urdu", 0, 0, pastHelpThenStart, 0.6, 1},
    {"options in Urdu", 0, 0, pastHelpThenOptions, 0.6, 1},
    {"how to play", 0, 0, pastHelpThenHowToPlay, 0.6},
    {"how to play in Urdu", 0, 0, pastHelpThenHowToPlay, 0.6, 1},
    {"a level's start in Urdu", 1, 1, "[]", 1.0, 1},
    {"the forms screen in Urdu", 2, 1, "[]", 1.0, 1},
};

class ScreenShapesTest : public ::testing::TestWithParam<Moment> {
protected:
    // Screen, language and level are set before loadNow, so the scene comes up with them from its
    // first frame.
    static void play(World& world, const Moment& moment, const ScreenShape& shape) {
        Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
        UiSystem& ui = world.system<UiSystem>();
        ui.setScreenSize(shape.pixels);
        ui.setSafeInsets(shape.safe);
        world.settings().setInt("Language", moment.language);
        world.settings().setInt("CurrLevel", moment.level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(moment.scene);
        app::Scenario scenario = app::Scenario::parse(nlohmann::json::parse(moment.steps), "moment");
        constexpr float step = 1.f / 30.f;
        // The cast cuts off the fraction, and the float 1/30 is slightly above the true value. So
        // 0.5 s gives 14 frames, not 15, the last one starting at about 0.43 s; a step timed
        // closer to the end than that would not be played.
        const int frames = static_cast<int>(moment.seconds / step);
        for (int frame = 0; frame < frames; ++frame) {
            // Input that is due runs before the tick, so the same frame already responds to it.
            // The time is worked out from the frame number, which keeps rounding errors from
            // adding up.
            scenario.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
            world.tick(step);
        }
    }
};

// Each moment is one test that goes through all the shapes, with a new World for each, so clicks
// made at one shape can't affect the next.
TEST_P(ScreenShapesTest, NothingIsClippedCoveredOrTooSmall) {
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        World world;
        play(world, GetParam(), shape);
        const std::vector<SeenItem> seen = seenItems(world);
        // An empty screen would have no layout problems at all, so a scene that failed to show its
        // interface would otherwise pass.
        EXPECT_GE(seen.size(), 2u) << "the interface is there";
        for (const std::string& problem : layoutProblems(world, shape))
            ADD_FAILURE() << problem;
    }
}

// Reuses play() under a suite name of its own. Its test is a TEST_F, which has no parameter, so it
// must pass its own moment and not call GetParam().
class OptionsOnScreenTest : public ScreenShapesTest {};

// The sound settings are there to be used at every shape: not hidden, not off the screen.
TEST_F(OptionsOnScreenTest, TheSoundSettingsShowBesideTheOthers) {
    const Moment& options = moments[3];
    // Guards the fixed index: a row added before the options stops the test here instead of
    // letting it look at another screen.
    ASSERT_STREQ(options.name, "options");
    for (const ScreenShape& shape : phoneShapes()) {
        SCOPED_TRACE(shape.name);
        World world;
        play(world, options, shape);
        const std::vector<SeenItem> seen = seenItems(world);
        for (const char* path :
             {"Canvas/OptionsPanel/SoundGroup/MusicSlider", "Canvas/OptionsPanel/SoundGroup/MusicLabel",
              "Canvas/OptionsPanel/SoundGroup/EffectsSlider", "Canvas/OptionsPanel/SoundGroup/EffectsLabel",
              "Canvas/OptionsPanel/SoundGroup/Mute", "Canvas/OptionsPanel/SoundGroup/Mute/Label",
              "Canvas/OptionsPanel/FpsGroup/Fps30"})
            EXPECT_TRUE(std::ranges::any_of(seen, [&](const SeenItem& item) { return item.path == path; }))
                << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ScreenShapesTest, ::testing::ValuesIn(moments),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, while the moments' names hold spaces and apostrophes.
                             return testing_support::caseName(info.param.name);
                         });

} // namespace

namespace {

// The checker itself: a screen with one of each fault it is there to catch.
TEST(ScreenLayoutCheckTest, ReportsClippedOverlappingTinyAndOverflowingPieces) {
    // A and B are both 200 by 100 and lie 50 and 20 units apart, so they share an area of 150 by
    // 80. E and F overlap as well, by 60 by 80, but lie under the later, opaque Cover of 300 by
    // 200.
    TempDir dir;
    World world;
    loadSceneText(world, R"({"objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "minimumFontSize": 0, "minimumTouchSize": 0}],
       "children": [
        {"id": 3, "name": "A", "position": [-400, -100, 0], "components": [{"type": "Button", "size": [200, 100]}]},
        {"id": 4, "name": "B", "position": [-350, -80, 0], "components": [{"type": "Button", "size": [200, 100]}]},
        {"id": 10, "name": "E", "position": [0, 0, 0], "components": [{"type": "Button", "size": [100, 100]}]},
        {"id": 11, "name": "F", "position": [40, 20, 0], "components": [{"type": "Button", "size": [100, 100]}]},
        {"id": 5, "name": "Tiny", "position": [0, -250, 0], "components": [{"type": "Toggle", "size": [30, 30]}]},
        {"id": 6, "name": "Small", "position": [-300, 250, 0],
         "components": [{"type": "Text", "text": "Hi", "fontSize": 20, "size": [200, 40]}]},
        {"id": 7, "name": "Long", "position": [300, 250, 0],
         "components": [{"type": "Text", "text": "Unbreakablewordthatistoolong", "fontSize": 60, "size": [100, 80]}]},
        {"id": 8, "name": "Cover", "components": [{"type": "Panel", "size": [300, 200], "color": [0, 0, 0, 1]}],
         "children": [{"id": 9, "name": "OnTop", "position": [0, 0, 0],
                       "components": [{"type": "Button", "size": [100, 100]}]},
                      {"id": 2, "name": "Off", "position": [700, 0, 0],
                       "components": [{"type": "Button", "size": [100, 100]}]}]}
      ]}
    ]})",
                  dir);
    const ScreenShape& shape = phoneShapes()[1];
    world.system<UiSystem>().setScreenSize(shape.pixels);
    const std::vector<std::string> problems = layoutProblems(world, shape);
    // Matches part of a message, so the checks depend on how the checker begins its wording. The
    // space after a short name such as "Canvas/E " keeps it from matching a longer path.
    const auto reported = [&](const std::string& what) {
        return std::ranges::any_of(problems,
                                   [&](const std::string& p) { return p.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(reported("Canvas/Cover/Off leaves the safe area"));
    EXPECT_TRUE(reported("Canvas/Tiny is under 7 mm"));
    EXPECT_TRUE(reported("Canvas/Small is under 12 pt"));
    // A word wider than its box is broken between letters rather than run over the edge.
    const std::optional<TextLayout> wrapped =
        world.system<UiSystem>().layoutText(*world.find("Canvas/Long")->getComponent<Text>());
    // The lines below read through the optional, so the test has to stop here if there is no
    // layout.
    ASSERT_TRUE(wrapped);
    // The word has no space to break at, so three or more lines can only come from breaks between
    // its letters.
    EXPECT_GT(wrapped->lines.size(), 2u);
    EXPECT_LE(wrapped->ink.halfSize.x, wrapped->box.halfSize.x);
    EXPECT_FALSE(reported("Canvas/Long runs out of its box"));
    EXPECT_TRUE(reported("Canvas/A [")) << "A and B overlap";
    // E and F lie under the opaque cover: hidden, so not overlapping anything; the cover's own
    // button is on top of it.
    EXPECT_FALSE(reported("Canvas/E ")) << ::testing::PrintToString(problems);
    // The button lies wholly on its own parent panel, which must not count as two pieces covering
    // each other.
    EXPECT_FALSE(reported("Canvas/Cover/OnTop"));
}

} // namespace
