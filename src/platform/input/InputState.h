#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/input/Input.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class World;

// The world's input state, fed by an input source (the window's devices and touch controls, or the
// headless runner's script) and read by game code through Input.
//
// A change belongs to the next frame to begin: made between frames, it is what that frame's hooks
// see; made during a frame, it shows in the following one. Edges are stamped with that frame, so
// they hold for exactly one frame whichever hook or system made them.
class InputState : public EngineSystem {
public:
    static constexpr const auto& axisNames = inputAxisNames;
    static constexpr int weaponButtons = 9;
    static constexpr std::string_view fireButton = inputButtonNames[weaponButtons];

    explicit InputState(World& world);

    // --- the input source ---
    // Axes keep their value until set again (a mouse source sets its deltas every frame).
    void setAxis(InputName name, float value);
    void pressButton(InputName name);
    void releaseButton(InputName name);
    void pressKey(Key key);
    void releaseKey(Key key);
    void setPointerPosition(glm::vec2 pixels);
    void pressPointer();
    void releasePointer();
    // Lets go of every button, key and the pointer and zeroes the axes (the window lost focus).
    void releaseAll();
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

    // --- reads ---
    float axis(InputName name) const;
    bool button(InputName name) const;
    bool buttonDown(InputName name) const;
    bool buttonUp(InputName name) const;
    bool key(Key key) const;
    bool keyDown(Key key) const;
    bool keyUp(Key key) const;
    glm::vec2 pointerPosition() const { return pointerPosition_; }
    bool pointer() const { return pointer_.held; }
    bool pointerDown() const;
    bool pointerUp() const;
    bool cursorVisible() const { return cursorVisible_; }

private:
    struct Switch {
        bool held = false;
        int64_t downFrame = -1;
        int64_t upFrame = -1;
    };
    int64_t frameNow() const;
    int64_t frameOfChange() const;
    void press(Switch& s) const;
    void release(Switch& s) const;
    // Index into axes_ / buttons_, or -1 after warning once about the name.
    int axisIndex(InputName name) const;
    int buttonIndex(InputName name) const;
    void warnUnknown(const char* kind, std::string_view name) const;

    World& world_;
    std::array<float, inputAxisNames.size()> axes_{};
    std::array<Switch, inputButtonNames.size()> buttons_{};
    std::array<Switch, 2> keys_{};
    Switch pointer_;
    glm::vec2 pointerPosition_{0.f};
    bool cursorVisible_ = true;
    mutable std::set<std::string, std::less<>> warned_;
};

} // namespace engine
