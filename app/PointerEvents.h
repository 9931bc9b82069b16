#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace app {

// Acts on one of the window's pointer events of a recording ({"pointerMove": [x, y]}, "pointerDown",
// "pointerUp", {"screenSize": [w, h]}, {"releaseAll": true}) the way the window's input does: the
// pointer reaches both the input state and the interface. Returns false for any other input.
bool applyPointerEvent(engine::World& world, const nlohmann::json& input);

} // namespace app
