/*
 * Feeds taps, drags and scripted input to a JSON scene and checks the result twice: by widget
 * state, and by the pings that the widgets' bindings leave in a shared log. The fixture reloads
 * the scene for each of its tests and turns canvas points into pixels for the 1280 by 720
 * reference size. A test sends pointer calls or acts on an object by its path, then drains the
 * log, so a check sees what ran since the drain before it. The modal test builds its own world,
 * because it needs a second canvas and an open card.
 */
#include "platform/ui/UiSystem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Canvas units at the reference size: x -640..640, y -360..360. Every binding pings a recorder
// named after the widget and the event, so the call log reads "back down", "back up", "back".
const char* const scene = R"({"objects": [
  {"id": 101, "components": [{"type": "Recorder", "label": "back"}]},
  {"id": 102, "components": [{"type": "Recorder", "label": "back down"}]},
  {"id": 103, "components": [{"type": "Recorder", "label": "back up"}]},
  {"id": 104, "components": [{"type": "Recorder", "label": "front"}]},
  {"id": 105, "components": [{"type": "Recorder", "label": "front down"}]},
  {"id": 106, "components": [{"type": "Recorder", "label": "front up"}]},
  {"id": 107, "components": [{"type": "Recorder", "label": "locked"}]},
  {"id": 108, "components": [{"type": "Recorder", "label": "wide"}]},
  {"id": 109, "components": [{"type": "Recorder", "label": "slider"}]},
  {"id": 110, "components": [{"type": "Recorder", "label": "toggle a"}]},
  {"id": 111, "components": [{"type": "Recorder", "label": "toggle b"}]},
  {"id": 112, "components": [{"type": "Recorder", "label": "hidden"}]},
  {"id": 113, "components": [{"type": "Recorder", "label": "ghost"}]},
  {"id": 114, "components": [{"type": "Recorder", "label": "off"}]},
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "minimumTouchSize": 0}], "children": [
    {"id": 2, "name": "Back", "components": [{"type": "Button", "size": [400, 200],
      "onClick": [{"target": "#101:Recorder", "method": "Ping"}],
      "onPointerDown": [{"target": "#102:Recorder", "method": "Ping"}],
      "onPointerUp": [{"target": "#103:Recorder", "method": "Ping"}]}]},
    {"id": 3, "name": "Front", "position": [100, 0, 0], "components": [{"type": "Button", "size": [100, 100],
      "onClick": [{"target": "#104:Recorder", "method": "Ping"}],
      "onPointerDown": [{"target": "#105:Recorder", "method": "Ping"}],
      "onPointerUp": [{"target": "#106:Recorder", "method": "Ping"}]}],
     "children": [{"id": 4, "name": "Label", "components": [{"type": "Text", "size": [40, 40], "text": "Go"}]}]},
    {"id": 5, "name": "Top", "position": [140, 40, 0], "components": [{"type": "Text", "size": [20, 20]}]},
    {"id": 6, "name": "Locked", "position": [-150, 60, 0], "components": [{"type": "Button", "size": [60, 60],
      "interactable": false, "onClick": [{"target": "#107:Recorder", "method": "Ping"}]}]},
    {"id": 7, "name": "Hidden", "active": false, "position": [-100, -40, 0], "components": [{"type": "Button",
      "size": [60, 60], "onClick": [{"target": "#112:Recorder", "method": "Ping"}]}]},
    {"id": 8, "name": "Ghost", "position": [150, -70, 0], "components": [{"type": "Button", "size": [60, 60],
      "raycastTarget": false, "onClick": [{"target": "#113:Recorder", "method": "Ping"}]}]},
    {"id": 9, "name": "Off", "position": [-150, -70, 0], "components": [{"type": "Button", "enabled": false,
      "size": [40, 40], "onClick": [{"target": "#114:Recorder", "method": "Ping"}]}]},
    {"id": 10, "name": "Group", "position": [0, -200, 0], "scale": [2, 1, 1], "children": [
      {"id": 11, "name": "Wide", "components": [{"type": "Button", "size": [50, 20],
        "onClick": [{"target": "#108:Recorder", "method": "Ping"}]}]}]},
    {"id": 12, "name": "Slider", "position": [0, -300, 0], "components": [{"type": "Slider", "size": [400, 40],
      "minValue": 0, "maxValue": 10, "onRelease": [{"target": "#109:Recorder", "method": "Ping"}]}]},
    {"id": 13, "name": "Choices", "components": [{"type": "ToggleGroup"}]},
    {"id": 14, "name": "ToggleA", "position": [-400, 200, 0], "components": [{"type": "Toggle", "size": [80, 80],
      "isOn": true, "group": "#13:ToggleGroup", "onValueChanged": [{"target": "#110:Recorder", "method": "Ping"}]}]},
    {"id": 15, "name": "ToggleB", "position": [-400, 50, 0], "components": [{"type": "Toggle", "size": [80, 80],
      "group": "#13:ToggleGroup", "onValueChanged": [{"target": "#111:Recorder", "method": "Ping"}]}]}
  ]}
]})";

// Holds one freshly loaded scene per test, with helpers that speak in canvas points, object paths
// and recorder labels rather than pixels and raw log lines.
class UiSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by all the tests, so lines left by an earlier one go first. The clear
        // after loading drops whatever building the scene logged, and the first calls() then
        // reports the test's own actions alone.
        hookLog().clear();
        loadSceneText(world, scene, dir);
        hookLog().clear();
    }

    // The pixel of a canvas point on the reference-sized screen.
    static glm::vec2 at(float x, float y) { return {640.f + x, 360.f - y}; }

    // Looks a widget up by its path below the canvas; an empty path stands for the canvas itself,
    // which the scaling test relies on. A wrong path throws with its name, so the test fails there
    // instead of going through a null pointer.
    GameObject& object(const std::string& path) {
        GameObject* found = world.find("Canvas/" + path);
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }

    // The bindings that ran since the last call, by recorder label.
    std::vector<std::string> calls() {
        // Keeps the order in which the bindings ran. The prefix "ping:" is five characters long,
        // so "ping:back down" is returned as "back down"; other hook lines are skipped.
        std::vector<std::string> pings;
        for (const std::string& line : hookLog())
            if (line.starts_with("ping:")) pings.push_back(line.substr(5));
        // Drains the whole log, skipped lines included. Without this a later check would see the
        // same pings again.
        hookLog().clear();
        return pings;
    }

    // Names the widget that the pointer would meet at a pixel, or gives an empty string where
    // there is none, so that the tables can write both as plain text.
    std::string hitName(glm::vec2 pixels) {
        Widget* hit = ui.hitTest(pixels);
        return hit ? hit->gameObject().name() : "";
    }

    // The order of these members matters: ui refers into world, so world has to be built before
    // it, and the directory the scene was loaded with outlives the world because members are
    // destroyed in reverse.
    TempDir dir;
    World world;
    UiSystem& ui = world.system<UiSystem>();
};

// Checks the hit test and the resulting bindings at the same point, because the two can differ:
// the label is what is hit, yet the button that holds it gets the tap.
TEST_F(UiSystemTest, TheTopmostReachableWidgetTakesTheTap) {
    struct Case {
        glm::vec2 point; // canvas units
        const char* hit; // "" for none
        std::vector<std::string> calls;
    };
    // Back covers x -200..200 and y -100..100, and the smaller widgets lie over it. Where one of
    // them must not count, the tap has to fall through to Back. Wide is 50 units across under a
    // scale of 2, so it reaches from -50 to 50: x 45 hits it and x 55 does not.
    const std::vector<Case> cases = {
        {{0, 80}, "Back", {"back down", "back up", "back"}},
        {{145, 0}, "Front", {"front down", "front up", "front"}}, // a later sibling is on top
        {{100, 0}, "Label", {"front down", "front up", "front"}}, // a label passes the tap to its button
        {{140, 40}, "Top", {}},                                   // above the button, and not a control
        {{-150, 60}, "Locked", {}},                               // not interactable, still in the way
        {{-100, -40}, "Back", {"back down", "back up", "back"}},  // inactive
        {{150, -70}, "Back", {"back down", "back up", "back"}},   // not a raycast target
        {{-150, -70}, "Back", {"back down", "back up", "back"}},  // component disabled
        {{45, -200}, "Wide", {"wide"}},                           // parent scale 2 widens it
        {{55, -200}, "", {}},
        {{300, 0}, "", {}},
        {{200, 100}, "Back", {"back down", "back up", "back"}}, // edges are inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.point.x << ", " << c.point.y);
        EXPECT_EQ(hitName(at(c.point.x, c.point.y)), c.hit);
        ui.pointerDown(at(c.point.x, c.point.y));
        ui.pointerUp(at(c.point.x, c.point.y));
        EXPECT_EQ(calls(), c.calls);
        // A tap must leave nothing held, even when it landed on a locked button or on no widget;
        // otherwise the next case would start with a press still open.
        EXPECT_EQ(ui.pressed(), nullptr);
    }
}

// Checks the scale factor, the conversion both ways and the hit areas together, so that what is
// drawn and what can be touched stay in step on each screen size.
TEST_F(UiSystemTest, TheCanvasScalesWithTheScreen) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // A match of 0 follows the width ratio to 1280 and a match of 1 the height ratio to 720. In
    // between the two are blended as powers: 1280 x 1440 has ratios 1 and 2, and at 0.5 the scale
    // is the square root of 2, about 1.414, where a plain average would give 1.5.
    const Case cases[] = {
        {{1280, 720}, 0.f, 1.f},  {{2560, 1440}, 0.f, 2.f},  {{2560, 1440}, 1.f, 2.f},
        {{1280, 1440}, 0.f, 1.f}, {{1280, 1440}, 1.f, 2.f},  {{1280, 1440}, 0.5f, std::sqrt(2.f)},
        {{640, 720}, 0.f, 0.5f},  {{2400, 1080}, 1.f, 1.5f},
    };
    Canvas& canvas = *object("").getComponent<Canvas>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << " x " << c.screen.y << " match " << c.match);
        // The expected scales follow from the match value alone, so expand is held off while they
        // are checked.
        canvas.expand = false;
        canvas.matchWidthOrHeight = c.match;
        ui.setScreenSize(c.screen);
        EXPECT_NEAR(canvas.scaleFactor(ui.screenSize()), c.scale, 1e-4f);
        const glm::vec2 centre = c.screen * 0.5f;
        // On a 2560 x 1440 screen at scale 2 the centre is (1280, 720), so the point (145, 20)
        // lands on pixel (1570, 680).
        const glm::vec2 pixel = ui.canvasToScreen(canvas, {145.f, 20.f});
        EXPECT_NEAR(pixel.x, centre.x + 145.f * c.scale, 1e-3f);
        EXPECT_NEAR(pixel.y, centre.y - 20.f * c.scale, 1e-3f); // y grows downwards on the screen
        const glm::vec2 back = ui.screenToCanvas(canvas, pixel);
        EXPECT_NEAR(back.x, 145.f, 1e-3f);
        EXPECT_NEAR(back.y, 20.f, 1e-3f);
        // Sizes scale too: just inside and just outside the front button's right edge.
        EXPECT_EQ(hitName(ui.canvasToScreen(canvas, {148.f, 0.f})), "Front");
        // Front ends at 100 + 50 = 150 and Back at 200, so points two units to either side of both
        // edges show that the hit areas grew or shrank with the screen.
        EXPECT_EQ(hitName(ui.canvasToScreen(canvas, {152.f, 0.f})), "Back");
        EXPECT_EQ(hitName(ui.canvasToScreen(canvas, {198.f, 0.f})), "Back");
        EXPECT_EQ(hitName(ui.canvasToScreen(canvas, {202.f, 0.f})), "");
    }
}

TEST_F(UiSystemTest, AClickNeedsThePressAndTheReleaseOnTheSameButton) {
    // Press on Back, release over Front: both pings belong to Back, where the press began, and
    // neither button gets a click.
    ui.pointerDown(at(0, 80));
    ui.pointerUp(at(100, 0));
    EXPECT_THAT(calls(), ElementsAre("back down", "back up"));

    // Wandering off and coming back before letting go still clicks.
    ui.pointerDown(at(145, 0));
    // The point (500, 300) is off every widget. Leaving the button does not end the press; only
    // the place of the release decides about the click.
    ui.pointerMove(at(500, 300));
    ui.pointerMove(at(140, 0));
    ui.pointerUp(at(140, 0));
    EXPECT_THAT(calls(), ElementsAre("front down", "front up", "front"));

    // Pressed on nothing, released on a button.
    EXPECT_FALSE(ui.pointerDown(at(300, 0)));
    EXPECT_FALSE(ui.pointerUp(at(0, 80)));
    EXPECT_THAT(calls(), IsEmpty());

    // The button goes away while held: it is released without a click.
    ui.pointerDown(at(145, 0));
    // The up binding still has to run, so that whatever the down binding started gets its end, but
    // a button that is gone must not click.
    object("Front").setActive(false);
    ui.pointerUp(at(145, 0));
    EXPECT_THAT(calls(), ElementsAre("front down", "front up"));
}

TEST_F(UiSystemTest, ASliderFollowsTheDragAndRunsItsReleaseOnce) {
    auto& slider = *object("Slider").getComponent<Slider>();
    // The slider spans x -200..200; its value runs 0..10 along it.
    EXPECT_TRUE(ui.pointerDown(at(-100, -300)));
    // The finger is 100 units from the left end of a 400-unit track, which is a quarter of the
    // range 0..10, so 2.5.
    EXPECT_FLOAT_EQ(slider.value, 2.5f);
    EXPECT_TRUE(slider.isDragging());
    ui.pointerMove(at(100, -250)); // off the slider vertically: it keeps following x
    EXPECT_FLOAT_EQ(slider.value, 7.5f);
    ui.pointerMove(at(600, -300));
    // The finger is far past the right end, and the value stops at maxValue.
    EXPECT_FLOAT_EQ(slider.value, 10.f);
    EXPECT_THAT(calls(), IsEmpty());
    ui.pointerUp(at(0, -300));
    // The release sets the value once more from its own position: the middle of the track gives 5,
    // not the 10 of the last move. The binding, silent during the moves, runs here once.
    EXPECT_FLOAT_EQ(slider.value, 5.f);
    EXPECT_THAT(calls(), ElementsAre("slider"));
    EXPECT_FALSE(slider.isDragging());
    // With the drag over, a move reports that nothing reacted, and a second release neither
    // changes the value nor runs the binding again.
    EXPECT_FALSE(ui.pointerMove(at(-200, -300)));
    ui.pointerUp(at(-200, -300));
    EXPECT_FLOAT_EQ(slider.value, 5.f);
    EXPECT_THAT(calls(), IsEmpty());

    // Scripted: drag in steps, then let go.
    GameObject& object = this->object("Slider");
    EXPECT_TRUE(ui.dragSlider(object, 3.f));
    // Scripted values are in the slider's own units and are clamped as well: 12 becomes 10.
    EXPECT_TRUE(ui.dragSlider(object, 12.f));
    EXPECT_FLOAT_EQ(slider.value, 10.f);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_TRUE(ui.releaseSlider(object));
    // The first release ended the drag, so the second has nothing to let go and returns false
    // without a ping.
    EXPECT_FALSE(ui.releaseSlider(object));
    EXPECT_THAT(calls(), ElementsAre("slider"));
}

TEST_F(UiSystemTest, TogglesInAGroupKeepOneOn) {
    auto& a = *object("ToggleA").getComponent<Toggle>();
    auto& b = *object("ToggleB").getComponent<Toggle>();
    // The scene starts with ToggleA on. Pressing ToggleB must change nothing yet, since the switch
    // belongs to the release.
    ui.pointerDown(at(-400, 50));
    EXPECT_FALSE(b.isOn) << "a toggle switches when released";
    ui.pointerUp(at(-400, 50));
    EXPECT_TRUE(b.isOn);
    EXPECT_FALSE(a.isOn);
    // Both toggles changed, so both report, and the one that goes off does so before the one that
    // goes on.
    EXPECT_THAT(calls(), ElementsAre("toggle a", "toggle b"));

    // The one that is on stays on; a release elsewhere does nothing.
    ui.pointerDown(at(-400, 50));
    ui.pointerUp(at(-400, 50));
    ui.pointerDown(at(-400, 200));
    // ToggleA covers y 160..240 and ToggleB y 10..90, so a release at y 100 is on neither.
    ui.pointerUp(at(-400, 100));
    EXPECT_TRUE(b.isOn);
    EXPECT_FALSE(a.isOn);
    EXPECT_THAT(calls(), IsEmpty());

    // A scripted click goes by the same group rule as a tap: ToggleB goes off first, then ToggleA
    // comes on.
    EXPECT_TRUE(ui.click(object("ToggleA")));
    EXPECT_TRUE(a.isOn);
    EXPECT_FALSE(b.isOn);
    EXPECT_THAT(calls(), ElementsAre("toggle b", "toggle a"));
}

TEST_F(UiSystemTest, ScriptedInputByObject) {
    LogCapture log;
    EXPECT_TRUE(ui.click(object("Back")));
    EXPECT_THAT(calls(), ElementsAre("back down", "back up", "back"));

    // Pressed on one button and let go over another, as a finger would.
    EXPECT_TRUE(ui.press(object("Front")));
    EXPECT_EQ(ui.pressed(), object("Front").getComponent<Widget>());
    // Returns true because a press was open, although Back is not the button held. The up ping
    // goes to Front, and Back gets nothing.
    EXPECT_TRUE(ui.release(object("Back")));
    EXPECT_THAT(calls(), ElementsAre("front down", "front up"));

    // Scripted input ignores what covers a widget but not whether it can react.
    EXPECT_FALSE(ui.click(object("Locked")));
    EXPECT_FALSE(ui.click(object("Off")));
    EXPECT_TRUE(ui.click(object("Ghost")));
    EXPECT_THAT(calls(), ElementsAre("ghost"));
    EXPECT_FALSE(ui.release(object("Back"))) << "nothing is held";
    EXPECT_THAT(log.warnings(), IsEmpty());

    // An object without a fitting control is treated as a mistake in the script, so besides the
    // false result a warning gives its full path.
    EXPECT_FALSE(ui.click(object("Top")));
    EXPECT_FALSE(ui.dragSlider(object("Back"), 1.f));
    EXPECT_THAT(log.warnings(), ElementsAre("UiSystem: \"Canvas/Top\" has no button, slider or toggle",
                                            "UiSystem: \"Canvas/Back\" has no slider"));
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(UiSystemTest, WidgetsOutsideACanvasAreNotOnScreen) {
    GameObject& loose = world.createObject("Loose");
    // At 2000 x 2000 the button would cover the whole screen if it counted, so the empty hit
    // below, at a point of open view, means it was left out.
    loose.addComponent<Button>().size = {2000.f, 2000.f};
    EXPECT_FALSE(ui.screenRect(*loose.getComponent<Button>()).has_value());
    EXPECT_EQ(hitName(at(300, 0)), "");
}

// A modal card over the screen: a control under it (and one of a second canvas) is out of reach
// while it is open, a press beside it swipes nothing, and its own controls work as usual.
TEST(UiSystemModalTest, AnOpenModalCardIsTheOnlyPartOfTheInterfaceThePointerReaches) {
    // This test does not use the fixture, so it has to clear the shared log itself.
    hookLog().clear();
    TempDir dir;
    World world;
    loadSceneText(world, R"({"objects": [
      {"id": 101, "components": [{"type": "Recorder", "label": "under"}]},
      {"id": 102, "components": [{"type": "Recorder", "label": "on card"}]},
      {"id": 103, "components": [{"type": "Recorder", "label": "other canvas"}]},
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "minimumTouchSize": 0}], "children": [
        {"id": 2, "name": "Under", "position": [-500, 0, 0], "components": [{"type": "Button", "size": [100, 100],
          "onClick": [{"target": "#101:Recorder", "method": "Ping"}]}]},
        {"id": 3, "name": "Card", "components": [{"type": "Panel", "size": [400, 300], "modal": true}], "children": [
          {"id": 4, "name": "OnCard", "position": [0, -100, 0], "components": [{"type": "Button", "size": [100, 60],
            "onClick": [{"target": "#102:Recorder", "method": "Ping"}]}]}]}]},
      {"id": 5, "name": "Second", "components": [{"type": "Canvas", "minimumTouchSize": 0}], "children": [
        {"id": 6, "name": "Help", "position": [500, 0, 0], "components": [{"type": "Button", "size": [100, 100],
          "onClick": [{"target": "#103:Recorder", "method": "Ping"}]}]}]}
    ]})",
                  dir);
    UiSystem& ui = world.system<UiSystem>();
    const auto at = [](float x, float y) { return glm::vec2(640.f + x, 360.f - y); };
    // Presses, slides 30 pixels to the right and lets go, then returns the pings of that tap
    // alone. The buttons are 100 wide and pressed at their centre, so the release is still inside
    // and clicks, while the same slide on open view leaves a swipe.
    const auto tap = [&](glm::vec2 p) {
        hookLog().clear();
        ui.pointerDown(p);
        ui.pointerMove(p + glm::vec2(30.f, 0.f));
        ui.pointerUp(p + glm::vec2(30.f, 0.f));
        std::vector<std::string> pings;
        for (const std::string& line : hookLog())
            if (line.starts_with("ping:")) pings.push_back(line.substr(5));
        return pings;
    };
    GameObject& card = *world.find("Canvas/Card");
    // The card is active in the scene text, so it has to be the modal panel straight after
    // loading, with no call to open it.
    ASSERT_EQ(ui.modalPanel(), card.getComponent<Panel>());
    EXPECT_TRUE(ui.shownOverModal(*world.find("Canvas/Card/OnCard"), ui.modalPanel()));
    EXPECT_FALSE(ui.shownOverModal(*world.find("Canvas/Under"), ui.modalPanel()));
    // The points here are pixels already, converted by at(), unlike the canvas points in the
    // fixture's tables.
    struct Case {
        glm::vec2 point;
        const char* hit;
        std::vector<std::string> calls;
    };
    // The card covers x -200..200 and y -150..150, yet it must be what is hit everywhere else too.
    // OnCard, at y -130..-70, is the one spot that lies over it.
    const std::vector<Case> open = {
        {at(-500, 0), "Card", {}}, // the control under the card
        {at(500, 0), "Card", {}},  // another canvas's control
        {at(0, 200), "Card", {}},  // open view beside the card
        {at(0, 0), "Card", {}},    // the card itself
        {at(0, -100), "OnCard", {"on card"}},
    };
    for (const Case& c : open) {
        SCOPED_TRACE(::testing::Message() << "at " << c.point.x << ", " << c.point.y);
        // Stops the test here if nothing was hit, because the next line goes through the pointer.
        ASSERT_NE(ui.hitTest(c.point), nullptr);
        EXPECT_EQ(ui.hitTest(c.point)->gameObject().name(), c.hit);
        EXPECT_EQ(tap(c.point), c.calls);
        EXPECT_EQ(ui.takeLookSwipe(), glm::vec2(0.f)) << "no swipe starts under a card";
    }
    // Closed, everything is reachable again and open view swipes.
    card.setActive(false);
    EXPECT_EQ(ui.modalPanel(), nullptr);
    // The same points as before now reach the buttons of both canvases, so closing the card leaves
    // no block behind.
    EXPECT_EQ(tap(at(-500, 0)), std::vector<std::string>{"under"});
    EXPECT_EQ(tap(at(500, 0)), std::vector<std::string>{"other canvas"});
    EXPECT_EQ(tap(at(0, 200)), std::vector<std::string>{});
    // Swipes add up until they are taken, so exactly 30 also means that the two button taps before
    // it added nothing.
    EXPECT_EQ(ui.takeLookSwipe(), glm::vec2(30.f, 0.f));
}

} // namespace
