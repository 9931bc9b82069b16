#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace engine {

// How a scene's navigation mesh is built: the agent the mesh is made for and the grid it is
// sampled on. Scene files give them under "settings": {"navigation": {...}} with these names.
struct NavMeshSettings {
    float agentRadius = 0.5f;                   // how far the mesh keeps from walls and edges
    float agentHeight = 2.f;                    // the clearance a walkable place needs
    float agentClimb = 0.6f;                    // the highest step an agent walks up
    float agentSlope = 45.f;                    // the steepest walkable slope, in degrees
    float cellSize = 0.3f;                      // horizontal sampling; smaller is finer and slower
    float cellHeight = 0.2f;                    // vertical sampling
    int maxAgents = 1024;                       // agents that can move at once
    LayerMask layers = LayerMask::everything(); // the layers whose static colliders are walked on
    // The box the mesh covers ("bounds": {"min": [x, y, z], "max": [x, y, z]}); the whole geometry
    // when unset. Building only where agents walk saves most of the time on a large map.
    std::optional<Vec3> boundsMin;
    std::optional<Vec3> boundsMax;

    // The settings of a scene's "settings" value (null: the defaults). Returns nothing and sets
    // `problem` to one sentence when a value is missing its meaning (a wrong type, an unknown
    // name, a size that is not positive).
    static std::optional<NavMeshSettings> read(const nlohmann::json& sceneSettings, std::string& problem);
};

} // namespace engine
