#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class World;

// A JSON snapshot of the running scene: scene name and index, frame count, time scale, physics
// step, and every object with its path, flags, world pose and registered component fields.
nlohmann::json dumpScene(World& world);

} // namespace engine
