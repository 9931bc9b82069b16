/*
 * Answers input reads by forwarding each static call to the InputState system of the current
 * world. Nothing is cached between calls, so a read follows whichever world is current at that
 * moment. Keys are also turned into configuration names and back here, without touching that
 * state.
 */
#include "platform/input/Input.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

InputState& state() {
    return World::current().system<InputState>();
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths, so "Ta" does not match "Tab". The casts
    // matter because std::tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// keyFromName searches just this list, so a key left out of it cannot be found by name.
constexpr Key allKeys[] = {Key::Tab, Key::Q};

} // namespace

std::string_view keyName(Key key) {
    switch (key) {
    case Key::Tab:
        return "Tab";
    case Key::Q:
        return "Q";
    }
    return "?";
}

std::optional<Key> keyFromName(std::string_view name) {
    for (Key key : allKeys)
        if (sameIgnoringCase(keyName(key), name)) return key;
    return std::nullopt;
}

float Input::getAxis(InputName name) {
    return state().axis(name);
}
bool Input::getButton(InputName name) {
    return state().button(name);
}
bool Input::getButtonDown(InputName name) {
    return state().buttonDown(name);
}
uint32_t Input::getButtonsDown(std::span<const InputName> names) {
    const InputState& input = state();
    uint32_t down = 0;
    // The mask has 32 bits, so names past the 32nd are ignored; with names 0 and 2 down the result
    // is 5.
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if (input.buttonDown(names[i])) down |= 1u << i;
    return down;
}
bool Input::getButtonUp(InputName name) {
    return state().buttonUp(name);
}
bool Input::getKey(Key key) {
    return state().key(key);
}
bool Input::getKeyDown(Key key) {
    return state().keyDown(key);
}
bool Input::getKeyUp(Key key) {
    return state().keyUp(key);
}
glm::vec2 Input::pointerPosition() {
    return state().pointerPosition();
}
bool Input::getPointer() {
    return state().pointer();
}
bool Input::getPointerDown() {
    return state().pointerDown();
}
bool Input::getPointerUp() {
    return state().pointerUp();
}
bool Input::cursorVisible() {
    return state().cursorVisible();
}

} // namespace engine
