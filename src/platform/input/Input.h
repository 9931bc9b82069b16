#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string_view>

namespace engine {

// The keys the game reads directly.
enum class Key { Tab, Q };

// Configuration names of the keys ("Tab", "Q"); matched without regard to case.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

// The current world's input, for game code. Axes: "Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Mouse ScrollWheel". Buttons: "Weapon 1" ... "Weapon 9", "Fire". The ...Down and ...Up reads are true
// only in the frame after the change; unknown names read 0 or false with one warning per name.
class Input {
public:
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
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
