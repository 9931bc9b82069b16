#pragma once

#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

#include <memory>
#include <string>

class dtNavMesh;

namespace engine {

struct DetourNavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using DetourNavMesh = std::unique_ptr<dtNavMesh, DetourNavMeshDeleter>;

// Voxelises the geometry with Recast and turns the result into a single-tile Detour mesh.
class NavMeshBuilder {
public:
    struct Result {
        DetourNavMesh mesh;
        std::string problem; // why there is no mesh, when there is none
        int polygons = 0;
    };

    static Result build(const NavMeshGeometry& geometry, const NavMeshSettings& settings);
};

} // namespace engine
