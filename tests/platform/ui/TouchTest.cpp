#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A phone's level controls: the stick's area at the bottom left, a fire button at the bottom right,
// the form slider at the bottom and a pause panel that covers the screen when shown. The rest is
// open view.
const char* const scene = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 2, "name": "Stick", "position": [-480, -220, 0],
     "components": [{"type": "Joystick", "size": [400, 300], "radius": 100, "deadZone": 0.2}]},
    {"id": 3, "name": "Fire", "position": [480, -220, 0], "components": [{"type": "Button", "size": [160, 100]}]},
    {"id": 4, "name": "Form", "position": [0, -300, 0], "components": [{"type": "Slider", "size": [400, 60]}]},
    {"id": 5, "name": "Heading", "position": [0, 300, 0], "components": [{"type": "Text", "size": [400, 60]}]},
    {"id": 6, "name": "Pause", "active": false, "components": [{"type": "Panel", "size": [1280, 720]}]}
  ]}
]})";

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override { loadSceneText(world, scene, dir); }
    // The pixel of a canvas point on the reference-sized screen.
    static glm::vec2 at(float x, float y) { return {640.f + x, 360.f - y}; }
    glm::vec2 axes() const { return {input.axis("Horizontal"), input.axis("Vertical")}; }
    Joystick& stick() { return *world.find("Canvas/Stick")->getComponent<Joystick>(); }

    TempDir dir;
    World world;
    UiSystem& ui = world.system<UiSystem>();
    InputState& input = world.system<InputState>();
};

TEST_F(TouchTest, TheStickGivesTheAxesFromWhereTheFingerLandedWithADeadZone) {
    struct Case {
        glm::vec2 drag; // canvas units from where the finger landed
        glm::vec2 axes;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},     // resting finger
        {{15, 10}, {0, 0}},   // inside the dead zone (0.2 of 100 units)
        {{0, 100}, {0, 1}},   // full forward
        {{0, 60}, {0, 0.5f}}, // half way between the dead zone and the rim
        {{-100, 0}, {-1, 0}}, // full left
        {{0, -400}, {0, -1}}, // beyond the rim counts as the rim
        {{300, 300}, {0.7071f, 0.7071f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "drag " << c.drag.x << ", " << c.drag.y);
        // Off centre on purpose: the stick starts where the finger lands, anywhere in its area.
        const glm::vec2 landing = at(-550, -250);
        EXPECT_TRUE(ui.pointerDown(7, landing));
        ui.pointerMove(7, landing + glm::vec2(c.drag.x, -c.drag.y));
        EXPECT_NEAR(axes().x, c.axes.x, 1e-3f);
        EXPECT_NEAR(axes().y, c.axes.y, 1e-3f);
        ui.pointerUp(7, landing);
        EXPECT_EQ(axes(), glm::vec2(0.f)) << "letting go stops the hero";
    }
}

TEST_F(TouchTest, FingersWalkLookAndFireAtTheSameTime) {
    Button& fire = *world.find("Canvas/Fire")->getComponent<Button>();
    ASSERT_TRUE(ui.pointerDown(1, at(-480, -220)));
    ui.pointerMove(1, at(-480, -220) + glm::vec2(0, -100));
    EXPECT_FALSE(ui.pointerDown(2, at(200, 100))) << "open view: no widget reacts";
    EXPECT_TRUE(ui.isLooking(2));
    ui.pointerMove(2, at(230, 90));
    ui.pointerMove(2, at(260, 100));
    EXPECT_TRUE(ui.pointerDown(3, at(480, -220)));

    EXPECT_EQ(axes(), glm::vec2(0, 1));
    EXPECT_EQ(ui.takeLookSwipe(), glm::vec2(60, 0));
    EXPECT_EQ(ui.takeLookSwipe(), glm::vec2(0)) << "a swipe is taken once";
    EXPECT_TRUE(fire.isPressed());
    EXPECT_EQ(ui.pressedBy(1), &stick());

    // Lifting the looking finger leaves the others as they are.
    ui.pointerUp(2, at(260, 100));
    ui.pointerMove(2, at(400, 100));
    EXPECT_EQ(ui.takeLookSwipe(), glm::vec2(0));
    EXPECT_EQ(axes(), glm::vec2(0, 1));
    EXPECT_TRUE(fire.isPressed());

    // Losing the window's focus lets go of everything.
    ui.cancelPointers();
    EXPECT_FALSE(fire.isPressed());
    EXPECT_EQ(axes(), glm::vec2(0));
    EXPECT_FALSE(stick().isHeld());
}

TEST_F(TouchTest, OnlyOpenViewSwipesAndAHiddenStickLetsGo) {
    // A label or a panel is not open view.
    ui.pointerDown(1, at(0, 300));
    EXPECT_FALSE(ui.isLooking(1));
    ui.pointerUp(1, at(0, 300));

    ASSERT_TRUE(ui.pointerDown(2, at(-480, -220)));
    ui.pointerMove(2, at(-480, -320));
    EXPECT_EQ(axes(), glm::vec2(0, -1));
    // The game hides its controls by switching their objects off, with the finger still down.
    world.find("Canvas/Stick")->setActive(false);
    EXPECT_EQ(axes(), glm::vec2(0)) << "a hidden stick must not keep the hero walking";
    ui.pointerMove(2, at(-480, -120));
    EXPECT_EQ(axes(), glm::vec2(0));

    objectAt(world, "Canvas/Pause").setActive(true);
    ui.pointerDown(3, at(200, 100));
    EXPECT_FALSE(ui.isLooking(3)) << "the view is behind the panel";
}

TEST_F(TouchTest, TheSliderFollowsItsOwnFingerWhileTheStickIsHeld) {
    Slider& form = *world.find("Canvas/Form")->getComponent<Slider>();
    ASSERT_TRUE(ui.pointerDown(1, at(-480, -220)));
    ASSERT_TRUE(ui.pointerDown(2, at(-200, -300)));
    ui.pointerMove(2, at(100, -300));
    ui.pointerMove(1, at(-380, -220));
    EXPECT_NEAR(form.value, 0.75f, 1e-4f);
    EXPECT_EQ(axes(), glm::vec2(1, 0));
    ui.pointerUp(2, at(100, -300));
    EXPECT_FALSE(form.isDragging());
    EXPECT_TRUE(stick().isHeld());
}

} // namespace
