#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/ui/Widget.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Canvas;
class Slider;
class GameObject;
class Widget;
class World;

// A widget's rectangle on the screen, in pixels (origin top-left, y down).
struct ScreenRect {
    glm::vec2 centre{0.f};
    glm::vec2 halfSize{0.f};
    bool contains(glm::vec2 point) const;
};

// Pixels at each edge of the screen that a phone keeps for itself (a notch, rounded corners, a
// gesture bar): widgets anchored to an edge keep clear of them; full-screen backgrounds do not.
struct ScreenInsets {
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;
};

// Names a pointer: the mouse and scripted input are the primary pointer, each finger on a touch
// screen has an id of its own.
using PointerId = int64_t;

// The world's interface input: converts between screen pixels and canvas units, finds the widget
// under a point and routes every pointer (the mouse, each finger) to buttons, sliders, toggles and
// joysticks, so that one finger can walk while another looks around and a third fires. A pointer
// that lands where no widget is swipes the view: its movement gathers as a look swipe. Scripted
// input (the headless scenarios) drives the same routing by object instead of by point.
class UiSystem : public EngineSystem {
public:
    static constexpr PointerId primaryPointer = 0;

    explicit UiSystem(World& world) : world_(world) {}

    glm::vec2 screenSize() const { return screenSize_; }
    // Ignored, with a warning, unless both sides are positive.
    void setScreenSize(glm::vec2 pixels);
    const ScreenInsets& safeInsets() const { return safeInsets_; }
    // Negative or non-finite sides count as 0.
    void setSafeInsets(ScreenInsets insets);

    glm::vec2 screenToCanvas(const Canvas& canvas, glm::vec2 pixels) const;
    glm::vec2 canvasToScreen(const Canvas& canvas, glm::vec2 units) const;
    // None for a widget that is not under a canvas.
    std::optional<ScreenRect> screenRect(const Widget& widget) const;

    // The topmost active, enabled raycast target under the point (later objects draw on top,
    // children over their parents), whether or not it reacts to the pointer.
    Widget* hitTest(glm::vec2 pixels) const;
    // The button, slider or toggle that a press at the point reaches: the hit widget or, for a
    // label or picture, its nearest such ancestor.
    Widget* handlerAt(glm::vec2 pixels) const;

    // The primary pointer. Each returns whether a widget reacted.
    bool pointerDown(glm::vec2 pixels) { return pointerDown(primaryPointer, pixels); }
    bool pointerMove(glm::vec2 pixels) { return pointerMove(primaryPointer, pixels); }
    bool pointerUp(glm::vec2 pixels) { return pointerUp(primaryPointer, pixels); }
    // Any pointer. A second down of the same pointer without an up lets go of the first.
    bool pointerDown(PointerId pointer, glm::vec2 pixels);
    bool pointerMove(PointerId pointer, glm::vec2 pixels);
    bool pointerUp(PointerId pointer, glm::vec2 pixels);
    // Lets go of everything every pointer holds, over nothing (the window lost focus).
    void cancelPointers();
    // Whether the pointer is down and swiping the view.
    bool isLooking(PointerId pointer) const;
    // The screen pixels the swiping pointers moved since the last call (y down).
    glm::vec2 takeLookSwipe();

    // Scripted input on the object's button, slider or toggle, as if the pointer were on it.
    bool press(GameObject& object);
    // Lets go over the object: a button pressed with press() is then clicked.
    bool release(GameObject& object);
    // A whole tap: press and release.
    bool click(GameObject& object);
    // Takes hold of the slider if needed and moves it to `value`; the release bindings wait for
    // releaseSlider (or release).
    bool dragSlider(GameObject& object, float value);
    bool releaseSlider(GameObject& object);

    // The widget the primary pointer holds (a pressed button, a dragged slider, a pressed toggle, a
    // held joystick), or null.
    Widget* pressed() const { return pressedBy(primaryPointer); }
    Widget* pressedBy(PointerId pointer) const;

private:
    struct Hold {
        Ref<Widget> widget;
        bool looking = false;
        glm::vec2 last{0.f};
    };
    Widget* handlerOn(GameObject& object) const;
    Slider* sliderOn(GameObject& object) const;
    bool down(PointerId pointer, Widget* handler, std::optional<glm::vec2> pixels);
    bool up(PointerId pointer, Widget* under, std::optional<glm::vec2> pixels);
    void followPointer(Slider& slider, glm::vec2 pixels) const;
    float scaleAt(const Widget& widget) const;

    World& world_;
    glm::vec2 screenSize_{1280.f, 720.f};
    ScreenInsets safeInsets_;
    std::map<PointerId, Hold> holds_;
    glm::vec2 lookSwipe_{0.f};
};

} // namespace engine
