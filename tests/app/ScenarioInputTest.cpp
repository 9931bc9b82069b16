/*
 * Plays scenario input steps against a small UI scene and checks what reaches the input state and
 * the widgets. JSON text is parsed into a scenario, runDue carries out the steps due in a frame,
 * and widget handlers then call a Recorder whose counters the tests read. Parse errors are checked
 * by their full text, while a widget step that fails at run time is expected in the log only.
 */
#include "app/Scenario.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneError.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::Recorder;

namespace {

// The second argument is a label, not a file on disk: it is what the expected error texts begin
// with.
app::Scenario steps(const char* text) {
    return app::Scenario::parse(nlohmann::json::parse(text), "steps.json");
}

// Widgets wired to a recorder: a button by scene id, a slider by path.
const char* widgetScene = R"({"objects": [
  {"id": 1, "name": "R", "components": [{"type": "Recorder", "label": "r"}]},
  {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 645, "name": "Go", "position": [0, 0, 0], "components": [{"type": "Button", "size": [100, 50],
      "onClick": [{"target": "#1:Recorder", "method": "Ping"}],
      "onPointerDown": [{"target": "#1:Recorder", "method": "Hit", "arg": 1.0}]}]},
    {"id": 646, "name": "Form", "position": [0, -200, 0], "components": [{"type": "Slider", "size": [400, 40],
      "onRelease": [{"target": "#1:Recorder", "method": "Hit", "arg": 7.0}]}]}]}
]})";

TEST(ScenarioInputTest, InputStepsFeedTheInputLayerAndTheWidgets) {
    testing_support::TempDir dir;
    World world;
    testing_support::loadSceneText(world, widgetScene, dir);
    auto scenario = steps(R"([
      {"frame": 0, "axis": "Horizontal", "value": -1},
      {"frame": 0, "pressKey": "Q"},
      {"frame": 0, "pressButton": "Weapon 2"},
      {"frame": 1, "click": "#645"},
      {"frame": 2, "press": "Canvas/Go"},
      {"frame": 3, "release": "Go"},
      {"frame": 4, "slide": "Canvas/Form", "value": 0.3},
      {"frame": 5, "releaseKey": "Q"}
    ])");
    Recorder& r = *world.find("R")->getComponent<Recorder>();
    std::vector<std::string> seen;
    // Frames 0 to 6: one more than the last step needs, so the key is seen up in the frame of its
    // release and in the one after.
    for (uint64_t frame = 0; frame < 7; ++frame) {
        // Steps go in before the tick, so the frame already works with the input they give.
        scenario.runDue(world, frame, frame / 30.0);
        world.tick(1.f / 30.f);
        if (frame == 0) {
            EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -1.f);
            EXPECT_TRUE(Input::getButton("Weapon 2"));
        }
        seen.push_back(Input::getKey(Key::Q) ? "Q" : "-");
    }
    // Pressed at frame 0 and released at frame 5: down in frames 0 to 4, up in 5 and 6.
    EXPECT_THAT(seen, ::testing::ElementsAre("Q", "Q", "Q", "Q", "Q", "-", "-"));
    // click: down (Hit) and click (Ping); press: down (Hit); release over it: a click (Ping); slider (Hit).
    EXPECT_EQ(r.received, 5);
    // The button's Hit carries 1 and the slider's carries 7, so the amount left over tells which
    // handler ran last.
    EXPECT_FLOAT_EQ(r.lastAmount, 7.f) << "the slider's release ran last";
    EXPECT_FLOAT_EQ(world.find("Canvas/Form")->getComponent<Slider>()->value, 0.3f);
}

TEST(ScenarioInputTest, MalformedInputStepsNameWhereAndWhy) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Places are JSON pointers: /0 is the first step. A bad value is reported at its property, a
    // missing property at the step itself.
    const Case cases[] = {
        {R"([{"frame": 0, "pressKey": "W"}])",
         "steps.json: at /0/pressKey: unknown key \"W\" (keys: Tab, Q)"},
        {R"([{"frame": 0, "axis": "Vertical"}])", "steps.json: at /0: this step needs \"value\""},
        {R"([{"frame": 0, "slide": "Form", "value": "high"}])", "steps.json: at /0/value: expected a number"},
        {R"([{"frame": 0, "click": ""}])", "steps.json: at /0/click: expected a non-empty string"},
        {R"([{"frame": 0, "touch": "tap", "at": [1, 2]}])",
         "steps.json: at /0/touch: expected \"down\", \"move\" or \"up\", got \"tap\""},
        {R"([{"frame": 0, "touch": "down"}])", "steps.json: at /0: this step needs \"at\""},
        {R"([{"frame": 0, "touch": "down", "at": [1]}])",
         "steps.json: at /0/at: expected [x, y], two numbers"},
        {R"([{"frame": 0, "touch": "up", "finger": 0, "at": [1, 2]}])",
         "steps.json: at /0/finger: a finger is numbered from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            steps(c.text);
            // Reached only when parsing did not throw; without it an accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST(ScenarioInputTest, AWidgetThatIsMissingOrDoesNotReactIsLoggedAndTheRunGoesOn) {
    testing_support::TempDir dir;
    World world;
    testing_support::loadSceneText(world, widgetScene, dir);
    // The second step now finds its widget but gets no reaction, which is a warning; the unknown
    // id in the first is an error.
    world.find("Canvas/Go")->getComponent<Button>()->interactable = false;
    LogCapture log;
    auto scenario = steps(R"([{"frame": 0, "click": "#999"}, {"frame": 0, "click": "#645"}])");
    // No tick follows: both lines are logged while runDue itself runs.
    scenario.runDue(world, 0, 0.0);
    EXPECT_THAT(log.errors(), ::testing::ElementsAre("scenario: step /0: no widget \"#999\""));
    EXPECT_THAT(log.warnings(), ::testing::ElementsAre("scenario: step /1: \"#645\" did not react"));
}

} // namespace
