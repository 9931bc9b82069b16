/*
 * Checks how much of the window the safe area may take away, and that the screens still fit at
 * that limit. The first test holds the command line to a table of sizes and insets. The second
 * finds the largest inset for each side by asking the same parser, then plays shipped scenes with
 * it and looks for layout problems. It follows the parser's limit and holds no figure of its own
 * for it.
 */
#include "app/CommandLine.h"
#include "app/Scenario.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace app {
namespace {

using testing::HasSubstr;

// An empty size leaves --size out altogether, so the default window is what gets tested.
std::vector<std::string> windowArgs(const char* size, const std::string& insets) {
    std::vector<std::string> args{"--safe-area", insets};
    if (*size != '\0') args.insert(args.end(), {"--size", size});
    return args;
}

TEST(SafeAreaLimitTest, InsetsThatLeaveTheControlsNoRoomAreRefused) {
    // Insets are left, top, right, bottom, and opposite sides count together: on 1920x1080, 30 +
    // 33 = 63 is taken and 64 on one side is not. The room needed grows with the window: 640 - 21
    // = 619 pixels across at the smallest size, 1920 - 63 = 1857, three times as much, at three
    // times the size.
    const struct {
        const char* size; // empty: the default 1280x720
        const char* insets;
        bool accepted;
    } cases[] = {
        {"640x360", "5000,0,0,0", false},
        {"640x360", "0,0,0,360", false},
        {"640x360", "21,0,0,0", true}, // 619 of the 640 pixels left, the least the controls take
        {"640x360", "22,0,0,0", false},
        {"", "0,0,0,42", true},
        {"", "0,21,0,22", false},
        {"1920x1080", "30,0,33,0", true},
        {"1920x1080", "0,0,64,0", false},
        {"1920x1080", "0,63,0,0", true},
        {"1920x1080", "0,0,0,64", false},
        // The phones the interface is checked on: their notches and gesture bars are in the spare room.
        {"2340x1080", "100,0,0,40", true},
        {"2400x1080", "0,0,110,40", true},
        {"2520x1080", "120,0,120,0", true},
        {"1440x1080", "0,100,0,100", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.insets);
        const std::vector<std::string> args = windowArgs(c.size, c.insets);
        const ParsedCommandLine parsed = parseCommandLine(args);
        EXPECT_EQ(parsed.options.has_value(), c.accepted) << parsed.error;
        // The rest is about the message and exit code of a refusal, so accepted rows stop here and
        // are not passed to runCommandLine().
        if (c.accepted) continue;
        EXPECT_THAT(parsed.error, HasSubstr("--safe-area " + std::string(c.insets) + " leaves "));
        EXPECT_THAT(parsed.error, HasSubstr("its controls need at least"));
        std::ostringstream out, err;
        EXPECT_EQ(runCommandLine(args, "formshift", out, err), 2);
        EXPECT_THAT(err.str(), HasSubstr(parsed.error));
    }
}

// The largest inset on one side that the command line takes on a 1920x1080 window.
int largestAccepted(int side) {
    int inset = 0;
    // Counts up one pixel at a time and returns the last value taken before the first refusal, or
    // 0 if even 1 is refused. The loop has no other end, so it relies on the parser refusing some
    // inset.
    for (int next = 1;; ++next) {
        int sides[4] = {};
        sides[side] = next;
        const std::string text = std::to_string(sides[0]) + "," + std::to_string(sides[1]) + "," +
                                 std::to_string(sides[2]) + "," + std::to_string(sides[3]);
        if (!parseCommandLine(windowArgs("1920x1080", text)).options) return inset;
        inset = next;
    }
}

struct Moment {
    const char* name;
    int scene;
    // Scenario steps as JSON text; "[]" plays the scene without any input.
    const char* steps;
    double seconds;
};

// At the limit the command line allows, the shipped screens whose controls sit closest across the
// screen are still laid out whole: nothing leaves the safe area and no two controls meet.
TEST(SafeAreaLimitTest, AtTheLimitTheShippedScreensKeepTheirLayout) {
    const Moment moments[] = {
        {"menu", 0,
         R"([{"time": 0.1, "click": "Canvas/HelpPanel/NextButton"}, {"time": 0.2, "click": "Canvas/HelpPanel/NextButton"},
            {"time": 0.3, "click": "Canvas/HelpPanel/NextButton"}])",
         0.5},
        {"level", 1, "[]", 1.0},
        {"pause", 1, R"([{"time": 0.2, "call": "GameManager.SetPauseState", "arg": true}])", 0.5},
    };
    const char* sides[] = {"left", "top", "right", "bottom"};
    // Set once, ahead of the first world, for the 12 runs below: 4 sides with 3 moments each.
    engine::Font::useFile(testing_support::sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    for (int side = 0; side < 4; ++side) {
        const int inset = largestAccepted(side);
        EXPECT_GT(inset, 40) << "a phone's notch or gesture bar fits";
        float insets[4] = {};
        insets[side] = static_cast<float>(inset);
        const testing_support::ScreenShape shape{
            "limit", {1920, 1080}, {insets[0], insets[1], insets[2], insets[3]}};
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(sides[side]) + " " + std::to_string(inset) + ", " + moment.name);
            // A new world for each moment, so that no panel opened or pause set by one run reaches
            // the next.
            engine::World world;
            engine::UiSystem& ui = world.system<engine::UiSystem>();
            ui.setScreenSize(shape.pixels);
            ui.setSafeInsets(shape.safe);
            world.settings().setInt("CurrLevel", 1);
            world.scenes().setDataRoot(testing_support::sourceDir());
            world.scenes().loadNow(moment.scene);
            Scenario steps = Scenario::parse(nlohmann::json::parse(moment.steps), moment.name);
            constexpr float step = 1.f / 30.f;
            // The cast cuts off the fraction, and the float step is a little above 1/30, so 0.5 s
            // gives 14 frames and 1.0 s gives 29. The last menu click, at 0.3 s, falls on frame 9
            // and leaves frames to settle before the layout is checked.
            for (int frame = 0; frame < static_cast<int>(moment.seconds / step); ++frame) {
                // Steps run ahead of the tick, so their effect is part of the same frame.
                steps.runDue(world, static_cast<uint64_t>(frame), frame * double(step));
                world.tick(step);
            }
            for (const std::string& problem : testing_support::layoutProblems(world, shape))
                ADD_FAILURE() << problem;
        }
    }
}

} // namespace
} // namespace app
