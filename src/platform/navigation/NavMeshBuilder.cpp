/*
 * Turns the scene's triangles into a Detour navigation mesh of one tile, using Recast. build()
 * runs the steps in a fixed order: configFor() sets the grid, voxelise() fills it, clearInsides()
 * blocks solid volumes, buildPolygons() outlines what is left, toDetour() packs it into bytes and
 * meshFromTile() hands Detour a copy. The Recast steps pass their work along in one RecastParts,
 * which frees it when build() returns. A failure ends the build with a sentence in Result::problem
 * and no mesh. meshFromTile() also serves tiles that NavMesh read from a baked file.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// The grid may not grow past what Recast's 16-bit span heights and Detour's vertex indices hold.
constexpr long long maxGridCells = 20'000'000;
// NavMesh.cpp filters by the same value; if the two differ, queries and agents find no polygon.
constexpr unsigned short walkableFlag = 1;

// Owns what the Recast steps allocate, so build() can return after any step. The free functions
// accept null for parts not reached. Pass it by reference, since a copy would free the same parts
// twice.
struct RecastParts {
    rcHeightfield* heightfield = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polygons = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts() {
        rcFreeHeightField(heightfield);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polygons);
        rcFreePolyMeshDetail(detail);
    }
};

rcConfig configFor(const NavMeshGeometry& geometry, const NavMeshSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Recast wants whole cells, and the rounding errs towards less walkable space. With cells of
    // 0.25, a height of 1.9 needs 8 cells (7.6 rounded up), a climb of 0.4 allows 1 (1.6 rounded
    // down) and a radius of 0.6 keeps 3 clear (2.4 rounded up).
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // 12 world units, given in cells: 48 for a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells. With a cell size of 0.25, regions under 64 cells (4 square
    // units) are dropped when they stand alone, and those under 400 cells (25 square units) are
    // merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's own limit, DT_VERTS_PER_POLYGON, which DetourTileCheck holds tiles to as well.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    // A margin around the geometry keeps its outer edges inside the grid.
    const float margin = 2.f * cfg.cs;
    Vec3 lo = geometry.min - Vec3(margin);
    Vec3 hi = geometry.max + Vec3(margin);
    // The bounds can only shrink the box. Where they miss the geometry, a minimum ends up at or
    // above its maximum, which build() tests before it uses the grid.
    if (s.boundsMin) lo = glm::max(lo, *s.boundsMin);
    if (s.boundsMax) hi = glm::min(hi, *s.boundsMax);
    rcVcopy(cfg.bmin, &lo.x);
    rcVcopy(cfg.bmax, &hi.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

bool voxelise(rcContext& ctx, const NavMeshGeometry& geometry, const rcConfig& cfg, RecastParts& parts) {
    parts.heightfield = rcAllocHeightfield();
    if (!parts.heightfield || !rcCreateHeightfield(&ctx, *parts.heightfield, cfg.width, cfg.height, cfg.bmin,
                                                   cfg.bmax, cfg.cs, cfg.ch))
        return false;
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangleCount());
    // 0 is Recast's null area, so triangles steeper than the slope limit stay unwalkable; the next
    // call marks the others. Steep ones are still rasterised, because they block the way.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), vertexCount, geometry.triangles.data(),
                              areas.data(), triangleCount, *parts.heightfield, cfg.walkableClimb))
        return false;
    // The order matters: this filter makes low obstacles such as kerbs walkable and would undo the
    // work of the ledge filter if it ran after it. The last filter removes places without headroom
    // for the agent.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.heightfield);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.heightfield);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.heightfield);
    parts.compact = rcAllocCompactHeightfield();
    return parts.compact && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                      *parts.heightfield, *parts.compact);
}

// The floor inside a solid volume is no place to walk; its roof stays walkable.
void clearInsides(rcContext& ctx, const NavMeshGeometry& geometry, const rcConfig& cfg,
                  rcCompactHeightfield& chf) {
    for (const NavMeshGeometry::Volume& volume : geometry.volumes) {
        // The range starts one climb below the volume, to catch the floor it stands on, and ends
        // two cells under its top, to spare the roof. With cells 0.25 high and a climb of 1 cell,
        // a volume from 0 to 2 clears -0.25 to 1.5.
        const float bottom = volume.bottom - cfg.walkableClimb * cfg.ch;
        const float top = volume.top - 2.f * cfg.ch;
        // A volume too thin for this has no inside to clear: one from 0 to 0.2 would give -0.25 to
        // -0.3 with the same cells.
        if (top <= bottom) continue;
        rcMarkConvexPolyArea(&ctx, volume.footprint.data(), static_cast<int>(volume.footprint.size() / 3),
                             bottom, top, RC_NULL_AREA, chf);
    }
}

bool buildPolygons(rcContext& ctx, const rcConfig& cfg, RecastParts& parts) {
    rcCompactHeightfield& chf = *parts.compact;
    // Shrinks the walkable area by the agent's radius, so that the agent can be treated as a point
    // on the mesh. Volumes must be blocked before this, or their sides would get no such
    // clearance.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return false;
    // The region step below grows its regions from this distance field. Its border size is 0
    // because the mesh is a single tile with no neighbours.
    if (!rcBuildDistanceField(&ctx, chf)) return false;
    if (!rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    parts.contours = rcAllocContourSet();
    if (!parts.contours ||
        !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours))
        return false;
    parts.polygons = rcAllocPolyMesh();
    if (!parts.polygons || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polygons))
        return false;
    // The detail mesh adds height samples within the polygons, so that points on them follow the
    // ground more closely than the flat outlines do.
    parts.detail = rcAllocPolyMeshDetail();
    return parts.detail && rcBuildPolyMeshDetail(&ctx, *parts.polygons, chf, cfg.detailSampleDist,
                                                 cfg.detailSampleMaxError, *parts.detail);
}

std::vector<unsigned char> toDetour(const rcConfig& cfg, const NavMeshSettings& settings,
                                    RecastParts& parts) {
    rcPolyMesh& pm = *parts.polygons;
    // Recast leaves the flags for the caller to fill, and a polygon with no flag is shut out by
    // the filters in NavMesh.
    for (int i = 0; i < pm.npolys; ++i)
        pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? walkableFlag : 0;
    dtNavMeshCreateParams params;
    // Fields not set below must be zero; among them is the number of off-mesh connections, which
    // DetourTileCheck requires to be 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = pm.verts;
    params.vertCount = pm.nverts;
    params.polys = pm.polys;
    params.polyAreas = pm.areas;
    params.polyFlags = pm.flags;
    params.polyCount = pm.npolys;
    params.nvp = pm.nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // These three are in world units, unlike the cell counts of the same names in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, pm.bmin);
    rcVcopy(params.bmax, pm.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // An empty result needs no message here: meshFromTile() refuses it as too short, and build()
    // then reports the failure.
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return tile;
}

} // namespace

void DetourNavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

// Copies the tile, so the caller keeps its bytes, for a bake for instance. Null comes back when
// the size is out of range, memory runs out or Detour refuses the tile.
DetourNavMesh NavMeshBuilder::meshFromTile(std::span<const unsigned char> tile) {
    // The upper limit is there because Detour takes the size as an int.
    if (tile.size() < sizeof(dtMeshHeader) ||
        tile.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // Must come from Detour's allocator, because the mesh will release it with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) return nullptr;
    std::memcpy(data, tile.data(), tile.size());
    DetourNavMesh mesh(dtAllocNavMesh());
    // With DT_TILE_FREE_DATA the mesh owns the data once init succeeded; a refused tile stays ours.
    if (!mesh || dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    return mesh;
}

NavMeshBuilder::Result NavMeshBuilder::build(const NavMeshGeometry& geometry,
                                             const NavMeshSettings& settings) {
    Result result;
    if (geometry.empty()) {
        result.problem = "the scene has no static walkable geometry";
        return result;
    }
    const rcConfig cfg = configFor(geometry, settings);
    // Written as a negated test so that NaN in the bounds fails too.
    if (!(cfg.bmin[0] < cfg.bmax[0] && cfg.bmin[1] < cfg.bmax[1] && cfg.bmin[2] < cfg.bmax[2])) {
        result.problem = "\"bounds\" hold none of the scene's static geometry";
        return result;
    }
    // The product is taken in 64 bits, as two large int sides could overflow. A grid of 4000 x
    // 5000 just passes, 5000 x 5000 does not.
    if (static_cast<long long>(cfg.width) * cfg.height > maxGridCells || cfg.width <= 0 || cfg.height <= 0) {
        result.problem = "a grid of " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                         " cells is too large; raise \"cellSize\"";
        return result;
    }
    if ((geometry.max.y - geometry.min.y) / cfg.ch > 60000.f) {
        result.problem = "the geometry is too tall for a \"cellHeight\" of " + std::to_string(cfg.ch);
        return result;
    }
    // false turns off Recast's log and timers.
    rcContext ctx(false);
    RecastParts parts;
    if (!voxelise(ctx, geometry, cfg, parts)) {
        result.problem = "Recast could not voxelise the geometry (out of memory?)";
        return result;
    }
    // Has to stand between the two steps: it needs the compact field from voxelise(), and
    // buildPolygons() erodes that field first.
    clearInsides(ctx, geometry, cfg, *parts.compact);
    if (!buildPolygons(ctx, cfg, parts)) {
        result.problem = "Recast could not build polygons from the walkable area";
        return result;
    }
    if (parts.polygons->npolys == 0) {
        result.problem = "no place in the scene is walkable for an agent of radius " +
                         std::to_string(settings.agentRadius) + " and height " +
                         std::to_string(settings.agentHeight);
        return result;
    }
    // Detour refuses this many vertices as well, but testing here lets the message name the cause
    // and a remedy.
    if (parts.polygons->nverts >= 0xffff) {
        result.problem = "the mesh has too many vertices for one tile; raise \"cellSize\"";
        return result;
    }
    result.polygons = parts.polygons->npolys;
    result.tile = toDetour(cfg, settings, parts);
    // result.tile stays filled after this, and NavMesh::buildNew() moves it into the bake.
    result.mesh = meshFromTile(result.tile);
    if (!result.mesh) result.problem = "Detour could not make a mesh of the polygons";
    return result;
}

} // namespace engine
