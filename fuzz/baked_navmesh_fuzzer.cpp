// A baked navigation mesh file from memory, then the same bytes as its Detour tile, sealed as `formshift
// bake` seals it so that only the tile check stands between them and Detour; what passes is queried.
#include "FuzzWorld.h"
#include "platform/navigation/BakedNavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstring>
#include <memory>

namespace {

constexpr size_t fileHeaderSize = 36;

void query(const dtNavMesh& mesh) {
    std::unique_ptr<dtNavMeshQuery, decltype(&dtFreeNavMeshQuery)> query(dtAllocNavMeshQuery(),
                                                                         dtFreeNavMeshQuery);
    if (!query || dtStatusFailed(query->init(&mesh, 512))) return;
    const dtMeshHeader& h = *mesh.getTile(0)->header;
    dtQueryFilter filter;
    const float extents[3] = {2.f, 4.f, 2.f};
    float from[3], to[3];
    for (int axis = 0; axis < 3; ++axis) {
        from[axis] = h.bmin[axis] + 0.25f * (h.bmax[axis] - h.bmin[axis]);
        to[axis] = h.bmin[axis] + 0.75f * (h.bmax[axis] - h.bmin[axis]);
    }
    dtPolyRef start = 0, end = 0;
    float onStart[3], onEnd[3];
    query->findNearestPoly(from, extents, &filter, &start, onStart);
    query->findNearestPoly(to, extents, &filter, &end, onEnd);
    if (!start || !end) return;
    dtPolyRef path[64];
    int length = 0;
    query->findPath(start, end, onStart, onEnd, &filter, path, &length, 64);
    float hit = 0.f, normal[3];
    query->raycast(start, onStart, onEnd, &filter, &hit, normal, path, &length, 64);
    float height = 0.f;
    query->getPolyHeight(end, onEnd, &height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    const std::span<const unsigned char> bytes(data, size);
    std::string problem;
    (void)engine::BakedNavMesh::parse(bytes, problem);

    // A whole file in the corpus gives its tile to change.
    const bool wholeFile = size >= fileHeaderSize && std::memcmp(data, "FSNAVMSH", 8) == 0;
    engine::BakedNavMesh sealed;
    sealed.tile.assign(bytes.begin() + (wholeFile ? fileHeaderSize : 0), bytes.end());
    const std::optional<engine::BakedNavMesh> read = engine::BakedNavMesh::parse(sealed.serialise(), problem);
    if (!read) return 0;
    if (const engine::DetourNavMesh mesh = engine::NavMeshBuilder::meshFromTile(read->tile)) query(*mesh);
    return 0;
}
