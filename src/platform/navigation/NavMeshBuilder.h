#pragma once

#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;

namespace engine {

struct DetourNavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using DetourNavMesh = std::unique_ptr<dtNavMesh, DetourNavMeshDeleter>;

// Voxelises the geometry with Recast and turns the result into a single-tile Detour mesh.
class NavMeshBuilder {
public:
    // Changes whenever the build's own constants or steps change, so that meshes baked before no longer
    // pass for current ones.
    static constexpr int version = 1;

    struct Result {
        DetourNavMesh mesh;
        std::vector<unsigned char> tile; // the mesh's one tile as Detour made it, before it was linked
        std::string problem;             // why there is no mesh, when there is none
        int polygons = 0;
    };

    static Result build(const NavMeshGeometry& geometry, const NavMeshSettings& settings);

    // A Detour mesh of one tile's data (a copy is taken); none when Detour refuses the data.
    static DetourNavMesh meshFromTile(std::span<const unsigned char> tile);
};

} // namespace engine
