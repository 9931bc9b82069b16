#pragma once

#include "platform/ui/Widget.h"

#include <glm/vec2.hpp>
#include <string>

namespace engine {

// An on-screen stick. Its rectangle is the area a finger may land in; the stick's centre is where
// the finger landed, and dragging away from it, up to `radius` canvas units, sets the two input
// axes between -1 and 1 (right and up positive). Within the dead zone the axes read 0, beyond it
// they grow from 0 so that a slight drag gives a slow walk. Letting go, or the stick being
// switched off, sets both axes back to 0.
class Joystick : public Widget {
public:
    float radius = 90.f;
    // A part of the radius, 0 ... 1.
    float deadZone = 0.15f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    bool interactable = true;

    // A finger lands at `origin` (screen pixels); false when the stick does not react.
    bool press(glm::vec2 origin);
    // The finger is at `pixels`; `pixelsPerUnit` is the canvas's scale on this screen.
    bool drag(glm::vec2 pixels, float pixelsPerUnit);
    void release();

    bool isHeld() const { return held_; }
    glm::vec2 origin() const { return origin_; }
    // The knob's offset from the origin, as a part of the radius (length at most 1, y up).
    glm::vec2 knob() const { return knob_; }
    // The axes' values: the knob with the dead zone taken out.
    glm::vec2 axes() const;

    void onDisable() override;

    static void reflect(ClassBuilder<Joystick>& c);

private:
    bool canReact() const { return interactable && isActiveAndEnabled(); }
    void publish() const;
    bool held_ = false;
    glm::vec2 origin_{0.f};
    glm::vec2 knob_{0.f};
};

} // namespace engine
