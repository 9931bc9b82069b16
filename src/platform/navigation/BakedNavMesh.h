#pragma once

#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A navigation mesh built ahead of time and kept beside its scene ("level.json": "level.navmesh"),
// with the digest of everything it was built from, so that a scene edited since reads as stale.
//
// The file: "FSNAVMSH", the format version, the digest, the tile's size and its own digest (all
// little-endian, 64 bits but the version's 32), then the Detour tile as the builder made it (in the
// byte order of the machine, little-endian on every platform the game runs on).
struct BakedNavMesh {
    uint64_t digest = 0;             // of the geometry and settings the tile was built from
    std::vector<unsigned char> tile; // as NavMeshBuilder::Result::tile

    static constexpr uint32_t formatVersion = 1;
    // Larger than any mesh a scene may hold (a single tile of at most 65,535 vertices).
    static constexpr uint64_t largestTile = 64ull << 20;

    static std::filesystem::path fileFor(const std::filesystem::path& sceneFile);
    // The digest of a build's inputs: the geometry, the settings that shape the mesh (not maxAgents,
    // which only sizes the crowd), the builder's version and Detour's tile version.
    static uint64_t digestOf(const NavMeshGeometry& geometry, const NavMeshSettings& settings);

    // Reads `file`. Nothing when it is missing (`problem` stays empty) or unusable (`problem` says why:
    // truncated, damaged, not a mesh file, an unsound tile).
    static std::optional<BakedNavMesh> read(const std::filesystem::path& file, std::string& problem);
    static std::optional<BakedNavMesh> parse(std::span<const unsigned char> bytes, std::string& problem);
    std::vector<unsigned char> serialise() const;
    // Writes the file whole or not at all (through a temporary beside it); empty, or why not.
    std::string write(const std::filesystem::path& file) const;
};

} // namespace engine
