#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/ui/Widget.h"

#include <glm/vec2.hpp>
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

// The world's interface input: converts between screen pixels and canvas units, finds the widget
// under a point and routes the primary pointer to buttons, sliders and toggles. Scripted input
// (the headless scenarios) drives the same routing by object instead of by point.
class UiSystem : public EngineSystem {
public:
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
    bool pointerDown(glm::vec2 pixels);
    bool pointerMove(glm::vec2 pixels);
    bool pointerUp(glm::vec2 pixels);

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

    // The widget the pointer holds (a pressed button, a dragged slider, a pressed toggle), or null.
    Widget* pressed() const { return pressed_.get(); }

private:
    Widget* handlerOn(GameObject& object) const;
    Slider* sliderOn(GameObject& object) const;
    bool down(Widget* handler, std::optional<glm::vec2> pixels);
    bool up(Widget* under, std::optional<glm::vec2> pixels);
    void followPointer(Slider& slider, glm::vec2 pixels) const;

    World& world_;
    glm::vec2 screenSize_{1280.f, 720.f};
    ScreenInsets safeInsets_;
    Ref<Widget> pressed_;
};

} // namespace engine
