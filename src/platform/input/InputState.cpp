#include "platform/input/InputState.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <cmath>

namespace engine {

InputState::InputState(World& world) : world_(world) {
    for (std::string_view name : axisNames)
        axes_.emplace_back(std::string(name), 0.f);
    for (int i = 1; i <= weaponButtons; ++i)
        buttons_.emplace_back("Weapon " + std::to_string(i), Switch{});
    buttons_.emplace_back(std::string(fireButton), Switch{});
}

int64_t InputState::frameNow() const {
    // During a frame its index is frameCount(); between frames frameCount() is the next one to begin.
    return static_cast<int64_t>(world_.clock().frameCount());
}

int64_t InputState::frameOfChange() const {
    const Clock& clock = world_.clock();
    const bool inFrame = clock.currentFrame() == static_cast<int64_t>(clock.frameCount());
    return frameNow() + (inFrame ? 1 : 0);
}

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
    std::string key = std::string(kind) + '\n' + std::string(name);
    if (!warned_.insert(std::move(key)).second) return;
    Log::warning("Input: no " + std::string(kind) + " named \"" + std::string(name) + "\"");
}

int InputState::axisIndex(std::string_view name) const {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].first == name) return static_cast<int>(i);
    warnUnknown("axis", name);
    return -1;
}

int InputState::buttonIndex(std::string_view name) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].first == name) return static_cast<int>(i);
    warnUnknown("button", name);
    return -1;
}

void InputState::setAxis(std::string_view name, float value) {
    const int i = axisIndex(name);
    if (i < 0) return;
    // A broken source must not push NaN into movement code.
    axes_[i].second = std::isfinite(value) ? value : 0.f;
}

void InputState::pressButton(std::string_view name) {
    if (const int i = buttonIndex(name); i >= 0) press(buttons_[i].second);
}

void InputState::releaseButton(std::string_view name) {
    if (const int i = buttonIndex(name); i >= 0) release(buttons_[i].second);
}

void InputState::pressKey(Key key) {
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

void InputState::releaseAll() {
    for (auto& [name, value] : axes_)
        value = 0.f;
    for (auto& [name, s] : buttons_)
        release(s);
    for (Switch& s : keys_)
        release(s);
    release(pointer_);
}

float InputState::axis(std::string_view name) const {
    const int i = axisIndex(name);
    return i < 0 ? 0.f : axes_[i].second;
}

bool InputState::button(std::string_view name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].second.held;
}

bool InputState::buttonDown(std::string_view name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].second.downFrame == frameNow();
}

bool InputState::buttonUp(std::string_view name) const {
    const int i = buttonIndex(name);
    return i >= 0 && buttons_[i].second.upFrame == frameNow();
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
