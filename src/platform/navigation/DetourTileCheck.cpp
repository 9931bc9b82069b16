/*
 * Checks the raw bytes of one navigation mesh tile before Detour is given them, and answers with
 * an empty string or the first problem found. problemWith copies the header out, headerProblem
 * tests its counts, bounds and total size, and layoutOf turns the counts into byte offsets. The
 * vertex, polygon and tree checks read through those offsets without testing them again, so they
 * must run after headerProblem has passed. Nothing is kept between calls.
 */
#include "platform/navigation/DetourTileCheck.h"

#include <DetourNavMesh.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

// Beyond this a coordinate is no place in a scene, and Detour's grid arithmetic would overflow.
constexpr float largestCoordinate = 1e7f;
// Smallest extent along x and z; the vertical extent may be zero, as on a flat floor.
constexpr float narrowestTile = 0.01f;

// Rounds a byte count up to a multiple of 4, as Detour pads its sections: 22 becomes 25, and
// clearing the two low bits gives 24, while 24 stays 24.
int64_t align4(int64_t size) {
    return (size + 3) & ~int64_t{3};
}

// The sections of a tile in Detour's order, as dtNavMesh::addTile lays them out.
struct Layout {
    // Byte offsets from the start of the tile; end is one past the last section.
    int64_t verts = 0, polys = 0, links = 0, detailMeshes = 0, detailVerts = 0, detailTris = 0, bvNodes = 0,
            offMesh = 0, end = 0;
};

// A section starts where the padded one before it ends, so the order of these sums is the format
// itself. They are 64-bit so that large counts cannot wrap round to a small total that would match
// the tile's size.
Layout layoutOf(const dtMeshHeader& h) {
    Layout at;
    at.verts = align4(sizeof(dtMeshHeader));
    at.polys = at.verts + align4(int64_t{sizeof(float)} * 3 * h.vertCount);
    at.links = at.polys + align4(int64_t{sizeof(dtPoly)} * h.polyCount);
    at.detailMeshes = at.links + align4(int64_t{sizeof(dtLink)} * h.maxLinkCount);
    at.detailVerts = at.detailMeshes + align4(int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount);
    at.detailTris = at.detailVerts + align4(int64_t{sizeof(float)} * 3 * h.detailVertCount);
    at.bvNodes = at.detailTris + align4(int64_t{4} * h.detailTriCount);
    at.offMesh = at.bvNodes + align4(int64_t{sizeof(dtBVNode)} * h.bvNodeCount);
    at.end = at.offMesh + align4(int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
    return at;
}

// The tile may sit anywhere in memory, so its records are copied out rather than cast.
template <class T> T recordAt(std::span<const unsigned char> tile, int64_t offset, int64_t index = 0) {
    T value;
    // The offset is not tested here: callers pass indexes below a count that headerProblem has
    // tied to the tile's size.
    std::memcpy(&value, tile.data() + offset + index * int64_t{sizeof(T)}, sizeof(T));
    return value;
}

// Stricter than its name, since a finite 2e7 is refused as well.
bool finite(float v) {
    return std::isfinite(v) && std::abs(v) <= largestCoordinate;
}

std::string headerProblem(const dtMeshHeader& h, size_t size) {
    if (h.magic != DT_NAVMESH_MAGIC) return "it is not a Detour tile";
    if (h.version != DT_NAVMESH_VERSION) return "its Detour tile version is " + std::to_string(h.version);
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount};
    // This comes before any arithmetic on the counts, because a negative one would move the later
    // sections backwards.
    for (int count : counts)
        if (count < 0 || static_cast<size_t>(count) > size)
            return "a count in its tile header is out of range";
    if (h.polyCount == 0 || h.maxLinkCount == 0) return "its tile holds no polygons";
    if (h.offMeshConCount != 0) return "its tile holds off-mesh connections, which the engine never makes";
    // polygonProblem reads the detail mesh at the polygon's own index, so there must be at least
    // one for each polygon.
    if (h.detailMeshCount < h.polyCount) return "its tile has fewer detail meshes than polygons";
    // An exact match ties the counts to the buffer, which is what lets the later checks index the
    // sections.
    if (layoutOf(h).end != static_cast<int64_t>(size)) return "its tile's size does not match its header";
    for (int axis = 0; axis < 3; ++axis) {
        if (!finite(h.bmin[axis]) || !finite(h.bmax[axis]) || !(h.bmin[axis] <= h.bmax[axis]))
            return "its tile's bounds are not a box";
        if (axis != 1 && h.bmax[axis] - h.bmin[axis] < narrowestTile)
            return "its tile's bounds are not a box";
        // Detour quantises positions in the tile to 16 bits with this factor.
        if (!(h.bvQuantFactor > 0.f) || !((h.bmax[axis] - h.bmin[axis]) * h.bvQuantFactor < 65535.f))
            return "its tile's bounding-volume scale is out of range";
    }
    return {};
}

// count is in floats, so callers pass three per vertex.
bool allFinite(std::span<const unsigned char> tile, int64_t offset, int count) {
    for (int i = 0; i < count; ++i)
        if (!finite(recordAt<float>(tile, offset, i))) return false;
    return true;
}

std::string polygonProblem(std::span<const unsigned char> tile, const dtMeshHeader& h, const Layout& at) {
    for (int p = 0; p < h.polyCount; ++p) {
        const auto poly = recordAt<dtPoly>(tile, at.polys, p);
        if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 ||
            poly.vertCount > DT_VERTS_PER_POLYGON)
            return "polygon " + std::to_string(p) + " is not a ground polygon of 3 to 6 corners";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount)
                return "polygon " + std::to_string(p) + " names a missing vertex";
            // A neighbour is stored as its index plus one, with 0 for an edge without one. With 5
            // polygons, 5 names polygon 4 and passes, while 6 is refused. Values with DT_EXT_LINK
            // set name a side of the tile instead, so they skip the range test.
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return "polygon " + std::to_string(p) + " names a missing neighbour";
        }
        const auto detail = recordAt<dtPolyDetail>(tile, at.detailMeshes, p);
        if (int64_t{detail.vertBase} + detail.vertCount > h.detailVertCount ||
            int64_t{detail.triBase} + detail.triCount > h.detailTriCount)
            return "the detail mesh of polygon " + std::to_string(p) + " runs past its tile";
        // Detour's nearest-point search walks the detail triangles' edges and reads through a null
        // pointer when it finds none: every polygon needs a triangle, and every triangle three corners.
        if (detail.triCount == 0)
            return "the detail mesh of polygon " + std::to_string(p) + " has no triangle";
        for (int t = 0; t < detail.triCount; ++t) {
            int corners[3];
            for (int k = 0; k < 3; ++k) {
                // A detail triangle takes four bytes, three corners and a flag byte. Corner
                // numbers below poly.vertCount are the polygon's own corners, higher ones the
                // extra detail vertices: with 4 corners and 2 extra vertices, 0 to 5 are valid.
                corners[k] = tile[static_cast<size_t>(at.detailTris + 4 * (int64_t{detail.triBase} + t) + k)];
                if (corners[k] >= poly.vertCount + detail.vertCount)
                    return "the detail mesh of polygon " + std::to_string(p) + " names a missing vertex";
            }
            if (corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2])
                return "the detail mesh of polygon " + std::to_string(p) +
                       " has a triangle without three corners";
        }
    }
    return {};
}

std::string boundingVolumeProblem(std::span<const unsigned char> tile, const dtMeshHeader& h,
                                  const Layout& at) {
    // Subtracting the negative index steps forward. In a tree of 10 nodes, -7 at node 3 lands on
    // 10, the end, and passes; -8 would land on 11 and is refused.
    for (int n = 0; n < h.bvNodeCount; ++n) {
        const auto node = recordAt<dtBVNode>(tile, at.bvNodes, n);
        // A leaf names its polygon; an inner node says how many nodes to skip when the query misses it.
        const bool sound = node.i >= 0 ? node.i < h.polyCount : n - int64_t{node.i} <= h.bvNodeCount;
        if (!sound) return "bounding-volume node " + std::to_string(n) + " points outside its tile";
    }
    return {};
}

} // namespace

std::string DetourTileCheck::problemWith(std::span<const unsigned char> tile) {
    // The header can be copied out only once the tile is long enough to hold one.
    if (tile.size() < sizeof(dtMeshHeader)) return "it is too short for a Detour tile";
    const auto header = recordAt<dtMeshHeader>(tile, 0);
    if (std::string problem = headerProblem(header, tile.size()); !problem.empty()) return problem;
    const Layout at = layoutOf(header);
    if (!allFinite(tile, at.verts, 3 * header.vertCount) ||
        !allFinite(tile, at.detailVerts, 3 * header.detailVertCount))
        return "a vertex of its tile is not a finite point";
    if (std::string problem = polygonProblem(tile, header, at); !problem.empty()) return problem;
    return boundingVolumeProblem(tile, header, at);
}

} // namespace engine
