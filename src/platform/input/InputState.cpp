/*
 * Turns presses, releases and axis values from an input source into state that game code can query
 * by frame. A switch holds no edge flag that has to be cleared: press and release stamp it with
 * the frame from frameOfChange, and the Down and Up reads compare that stamp with frameNow. Names
 * arrive already matched to array indices by InputName, so the lookups here add only the warning
 * for a name that matched nothing.
 */
#include "platform/input/InputState.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <cmath>

namespace engine {

InputState::InputState(World& world) : world_(world) {}

int64_t InputState::frameNow() const {
    // During a frame its index is frameCount(); between frames frameCount() is the next one to begin.
    return static_cast<int64_t>(world_.clock().frameCount());
}

// While frame 7 runs, currentFrame() and frameCount() are both 7, so a change is stamped 8.
// Between frames 7 and 8 frameCount() is already 8 and is used as it is, so both cases land on
// frame 8.
int64_t InputState::frameOfChange() const {
    const Clock& clock = world_.clock();
    const bool inFrame = clock.currentFrame() == static_cast<int64_t>(clock.frameCount());
    return frameNow() + (inFrame ? 1 : 0);
}

// A switch already held keeps its first stamp, so a repeated press makes no second down edge. A
// press and release between the same two frames leave held false but both stamps set, so a quick
// tap still shows as down and up.
void InputState::press(Switch& s) const {
    if (s.held) return;
    s.held = true;
    s.downFrame = frameOfChange();
}

void InputState::release(Switch& s) const {
    if (!s.held) return;
    s.held = false;
    s.upFrame = frameOfChange();
}

void InputState::warnUnknown(const char* kind, std::string_view name) const {
    // The line break keeps the two kinds apart, so an unknown axis and an unknown button of the
    // same name each get their warning.
    std::string key = std::string(kind) + '\n' + std::string(name);
    if (!warned_.insert(std::move(key)).second) return;
    Log::warning("Input: no " + std::string(kind) + " named \"" + std::string(name) + "\"");
}

int InputState::axisIndex(InputName name) const {
    if (name.axisIndex() < 0) warnUnknown("axis", name.text());
    return name.axisIndex();
}

int InputState::buttonIndex(InputName name) const {
    if (name.buttonIndex() < 0) warnUnknown("button", name.text());
    return name.buttonIndex();
}

void InputState::setAxis(InputName name, float value) {
    const int i = axisIndex(name);
    if (i < 0) return;
    // A broken source must not push NaN into movement code.
    axes_[i] = std::isfinite(value) ? value : 0.f;
}

void InputState::pressButton(InputName name) {
    if (const int i = buttonIndex(name); i >= 0) press(buttons_[i]);
}

void InputState::releaseButton(InputName name) {
    if (const int i = buttonIndex(name); i >= 0) release(buttons_[i]);
}

void InputState::pressKey(Key key) {
    // The enumerator's value is the index into keys_, which has two places; at() throws
    // std::out_of_range for a value beyond them.
    press(keys_.at(static_cast<size_t>(key)));
}
void InputState::releaseKey(Key key) {
    release(keys_.at(static_cast<size_t>(key)));
}

void InputState::setPointerPosition(glm::vec2 pixels) {
    if (std::isfinite(pixels.x) && std::isfinite(pixels.y)) pointerPosition_ = pixels;
}

void InputState::pressPointer() {
    press(pointer_);
}
void InputState::releasePointer() {
    release(pointer_);
}

// Goes through release rather than resetting the switches, so whatever was held still gives its up
// edge. The pointer position and cursor visibility stay as they were.
void InputState::releaseAll() {
    axes_.fill(0.f);
    for (Switch& s : buttons_)
        release(s);
    for (Switch& s : keys_)
        release(s);
    release(pointer_);
}

float InputState::axis(InputName name) const {
    const int i = axisIndex(name);
    return i < 0 ? 0.f : axes_[i];
}

bool InputState::button(InputName name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].held;
}

bool InputState::buttonDown(InputName name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].downFrame == frameNow();
}

bool InputState::buttonUp(InputName name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].upFrame == frameNow();
}

bool InputState::key(Key key) const {
    return keys_.at(static_cast<size_t>(key)).held;
}
bool InputState::keyDown(Key key) const {
    return keys_.at(static_cast<size_t>(key)).downFrame == frameNow();
}
bool InputState::keyUp(Key key) const {
    return keys_.at(static_cast<size_t>(key)).upFrame == frameNow();
}
bool InputState::pointerDown() const {
    return pointer_.downFrame == frameNow();
}
bool InputState::pointerUp() const {
    return pointer_.upFrame == frameNow();
}

} // namespace engine
