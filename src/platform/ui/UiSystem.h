#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/ui/Widget.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class Panel;
class Slider;
class Text;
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

// A label laid out on the screen: its lines, wrapped to fit the width of its box (its own
// rectangle, or its button's), the size they are drawn at, and the room they take.
struct TextLayout {
    std::vector<std::string> lines;
    float pixelSize = 0.f;  // the font's pixel height on the screen
    float lineHeight = 0.f; // pixels from one line's centre to the next
    ScreenRect box;         // the lines stack around its centre
    ScreenRect ink;         // the box of the lines themselves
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
    // The canvas's size in its units on this screen (the reference size or more on one side).
    glm::vec2 canvasSize(const Canvas& canvas) const;

    // Layout. Widgets are placed for the reference canvas; on a screen of another shape each
    // object directly under the canvas, or under a panel that covers the whole screen, keeps its
    // distance to its anchor point of the screen's safe area, and its children move with it
    // (objects without components at the centre only group, and pass this on to their
    // children). An automatic anchor is the edge or corner the object stood near when first laid
    // out: beyond a sixth of the reference size from the centre. Panels at least the reference
    // size, and bare pictures centred on the canvas, cover the whole screen; buttons grow to hold
    // their label on one line; every control reaches the canvas's minimum touch size.

    // None for a widget that is not under a canvas.
    std::optional<ScreenRect> screenRect(const Widget& widget) const;
    // The rectangle of an object's first widget; for a picture without a widget, the screen when
    // it is centred on its canvas, its parent widget's rectangle when centred on that, else a
    // widget's default size.
    std::optional<ScreenRect> rectOf(const GameObject& object) const;
    // None for a label that is not under a canvas.
    std::optional<TextLayout> layoutText(const Text& label) const;
    // The label's size in canvas units with the canvas's minimum applied.
    float fontSizeOf(const Text& label) const;

    // The open modal panel drawn last (on top), or null. While one is open only its own widgets
    // are drawn and hit; a press anywhere else lands on the panel and reaches nothing.
    Panel* modalPanel() const;
    // Whether the object is the open modal panel or lies inside it; every object when none is open.
    bool shownOverModal(const GameObject& object, const Panel* modal) const;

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
    // The object's centre in its canvas's units after anchoring, or none without a canvas.
    std::optional<glm::vec2> placedCentre(const GameObject& object, const Canvas*& canvas) const;
    glm::vec2 anchorShift(const GameObject& object, const Canvas& canvas) const;
    glm::vec2 anchorOf(const GameObject& object, const Canvas& canvas) const;
    bool coversScreen(const GameObject& object, const Canvas& canvas) const;
    ScreenRect clipToSafeArea(const ScreenRect& rect) const;
    // A widget's size in canvas units, grown to its label and to a finger.
    glm::vec2 grownUnits(const Widget& widget, const Canvas& canvas) const;
    glm::vec2 unitsOf(const GameObject& object, glm::vec2 size, const Canvas& canvas) const;
    void sceneUnloading() override { automaticAnchors_.clear(); }

    World& world_;
    glm::vec2 screenSize_{1280.f, 720.f};
    ScreenInsets safeInsets_;
    std::map<PointerId, Hold> holds_;
    struct RememberedAnchor {
        Ref<GameObject> object;
        glm::vec2 anchor;
    };
    mutable std::map<const GameObject*, RememberedAnchor> automaticAnchors_;
    glm::vec2 lookSwipe_{0.f};
};

} // namespace engine
