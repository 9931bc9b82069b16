#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class World;

// A JSON snapshot of the running scene: scene name and index, frame count, scaled and unscaled time
// since the start, time scale, physics step, and every object with its path, flags, world pose,
// local scale and components. Each component gives its registered fields; a behaviour its enabled
// flag and, when it has any, its running routines and pending delayed calls; a body its velocities;
// an animator its state, parameters and pending triggers. docs/runner.md lists every key.
nlohmann::json dumpScene(World& world);

} // namespace engine
