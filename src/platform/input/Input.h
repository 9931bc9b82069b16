#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// The keys the game reads directly.
enum class Key { Tab, Q };

// Configuration names of the keys ("Tab", "Q"); matched without regard to case.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

// The axes and buttons there are, in the order the input state keeps them.
inline constexpr std::array<std::string_view, 5> inputAxisNames{"Horizontal", "Vertical", "Mouse X",
                                                                "Mouse Y", "Mouse ScrollWheel"};
// "Fire" is held while the player fires: the window's keys and mouse and the touch fire control.
inline constexpr std::array<std::string_view, 10> inputButtonNames{
    "Weapon 1", "Weapon 2", "Weapon 3", "Weapon 4", "Weapon 5",
    "Weapon 6", "Weapon 7", "Weapon 8", "Weapon 9", "Fire"};

// The name of an axis or a button as a read gives it. A string literal is matched when the program
// is compiled, so reading `Input::getAxis("Horizontal")` every frame searches nothing; another
// string is matched once, as the name is made.
class InputName {
public:
    template <size_t N>
    consteval InputName(const char (&literal)[N])
        : text_(literal, N - 1), axis_(find(inputAxisNames, text_)), button_(find(inputButtonNames, text_)) {}
    // A template too, so that a string literal prefers the compile-time form above.
    template <class P>
    requires std::is_same_v<P, const char*> || std::is_same_v<P, char*> InputName(P name)
        : InputName(std::string_view(name)) {}
    InputName(std::string_view name)
        : text_(name), axis_(find(inputAxisNames, name)), button_(find(inputButtonNames, name)) {}
    InputName(const std::string& name) : InputName(std::string_view(name)) {}

    constexpr std::string_view text() const { return text_; }
    // The index in inputAxisNames / inputButtonNames, or -1.
    constexpr int axisIndex() const { return axis_; }
    constexpr int buttonIndex() const { return button_; }

private:
    template <size_t N>
    static constexpr int find(const std::array<std::string_view, N>& names, std::string_view name) {
        for (size_t i = 0; i < N; ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }

    std::string_view text_;
    int axis_;
    int button_;
};

// The current world's input, for game code. Axes: "Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Mouse ScrollWheel". Buttons: "Weapon 1" ... "Weapon 9", "Fire". The ...Down and ...Up reads are true
// only in the frame after the change; unknown names read 0 or false with one warning per name.
class Input {
public:
    static float getAxis(InputName name);
    static bool getButton(InputName name);
    static bool getButtonDown(InputName name);
    static bool getButtonUp(InputName name);
    // Bit i set when names[i] went down this frame: one read of the input for a row of buttons.
    static uint32_t getButtonsDown(std::span<const InputName> names);
    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);

    // The primary pointer (mouse or first finger), in screen pixels from the top-left corner.
    static glm::vec2 pointerPosition();
    static bool getPointer();
    static bool getPointerDown();
    static bool getPointerUp();

    static bool cursorVisible();
};

} // namespace engine
