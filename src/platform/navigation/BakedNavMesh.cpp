/*
 * Saves a built Detour tile with its digests and loads it back after checking it. Writing goes
 * from serialise, which lays out header and tile in memory, to write, which puts those bytes on
 * disk; reading goes from read, which bounds the file's size, to parse, which refuses whatever
 * fails a check. The digest of the build's inputs is handed on by parse without being compared, so
 * telling a stale mesh is left to the caller. serialise and parse share one header layout and must
 * change together.
 */
#include "platform/navigation/BakedNavMesh.h"

#include "platform/navigation/ContentDigest.h"
#include "platform/navigation/DetourTileCheck.h"
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr char magic[8] = {'F', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// 8 + 4 + 24 = 36 bytes: the version sits at offset 8, the input digest at 12, the tile size at
// 20, the tile digest at 28 and the tile itself at 36.
constexpr size_t headerSize = sizeof magic + 4 + 3 * 8;

void putLittleEndian(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Reads without a bounds check, so the caller must have made sure that at + count bytes exist. It
// starts from the highest byte: 02 01 gives 0x0102.
uint64_t getLittleEndian(std::span<const unsigned char> bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

void addSettings(ContentDigest& digest, const NavMeshSettings& s) {
    const float sizes[] = {s.agentRadius, s.agentHeight, s.agentClimb,
                           s.agentSlope,  s.cellSize,    s.cellHeight};
    digest.addValues(std::span<const float>(sizes));
    digest.addValue(s.layers.bits);
    const Vec3 none(0.f);
    // The flag keeps an absent bound apart from one set to the origin, since both feed the same
    // zero vector after it.
    digest.addValue(static_cast<uint8_t>(s.boundsMin.has_value()));
    digest.addValue(s.boundsMin.value_or(none));
    digest.addValue(static_cast<uint8_t>(s.boundsMax.has_value()));
    digest.addValue(s.boundsMax.value_or(none));
}

// Sizes as 64 bits, so that a 32-bit build (the browser's) digests the same bytes.
uint64_t count(size_t size) {
    return size;
}

void addGeometry(ContentDigest& digest, const NavMeshGeometry& g) {
    // Each list is preceded by its length, so values moving from the end of one list to the start
    // of the next still change the digest.
    digest.addValue(count(g.vertices.size())).addValues(std::span<const float>(g.vertices));
    digest.addValue(count(g.triangles.size())).addValues(std::span<const int>(g.triangles));
    digest.addValue(count(g.volumes.size()));
    for (const NavMeshGeometry::Volume& volume : g.volumes) {
        digest.addValue(count(volume.footprint.size())).addValues(std::span<const float>(volume.footprint));
        digest.addValue(volume.bottom).addValue(volume.top);
    }
    digest.addValue(g.min).addValue(g.max);
}

std::string systemReason() {
    return std::strerror(errno);
}

} // namespace

fs::path BakedNavMesh::fileFor(const fs::path& sceneFile) {
    fs::path file = sceneFile;
    return file.replace_extension(".navmesh");
}

uint64_t BakedNavMesh::digestOf(const NavMeshGeometry& geometry, const NavMeshSettings& settings) {
    ContentDigest digest;
    digest.addValue(NavMeshBuilder::version).addValue(DT_NAVMESH_VERSION);
    addSettings(digest, settings);
    addGeometry(digest, geometry);
    return digest.value();
}

std::optional<BakedNavMesh> BakedNavMesh::parse(std::span<const unsigned char> bytes, std::string& problem) {
    if (bytes.size() < sizeof magic || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        problem = "not a baked navigation mesh";
        return std::nullopt;
    }
    // From here on the header is known to be complete, which the fixed offsets below and the
    // subtraction of headerSize rely on.
    if (bytes.size() < headerSize) {
        problem = "truncated: " + std::to_string(bytes.size()) + " bytes, shorter than its header";
        return std::nullopt;
    }
    if (const uint64_t version = getLittleEndian(bytes, 8, 4); version != formatVersion) {
        problem = "format version " + std::to_string(version) + ", this build reads " +
                  std::to_string(formatVersion);
        return std::nullopt;
    }
    BakedNavMesh baked;
    baked.digest = getLittleEndian(bytes, 12, 8);
    const uint64_t size = getLittleEndian(bytes, 20, 8);
    const uint64_t tileDigest = getLittleEndian(bytes, 28, 8);
    // The tile must fill the rest of the file exactly. In a file of 136 bytes it has to be 100: a
    // stored 120 is reported as truncated, a stored 80 as a mismatch.
    if (size > largestTile || size != bytes.size() - headerSize) {
        problem = size > bytes.size() - headerSize
                      ? "truncated: its mesh should hold " + std::to_string(size) + " bytes, the file has " +
                            std::to_string(bytes.size() - headerSize)
                      : "its mesh size does not match the file's";
        return std::nullopt;
    }
    const std::span<const unsigned char> tile = bytes.subspan(headerSize);
    if (ContentDigest().add(tile).value() != tileDigest) {
        problem = "damaged: its mesh does not match the digest stored with it";
        return std::nullopt;
    }
    // A matching digest only shows that the bytes are the ones written; this checks that they form
    // a usable tile.
    if (std::string unsound = DetourTileCheck::problemWith(tile); !unsound.empty()) {
        problem = "unusable: " + unsound;
        return std::nullopt;
    }
    baked.tile.assign(tile.begin(), tile.end());
    return baked;
}

std::optional<BakedNavMesh> BakedNavMesh::read(const fs::path& file, std::string& problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // A missing file is an ordinary case, so problem is left untouched and the caller can tell it
    // from a bad one.
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (status.type() != fs::file_type::regular) {
        problem = "not a regular file";
        return std::nullopt;
    }
    const uintmax_t size = fs::file_size(file, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > largestTile + headerSize) {
        problem =
            ec ? "cannot read its size (" + ec.message() + ")" : "larger than any baked navigation mesh";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        problem = "cannot be read (" + systemReason() + ")";
        return std::nullopt;
    }
    return parse(bytes, problem);
}

std::vector<unsigned char> BakedNavMesh::serialise() const {
    std::vector<unsigned char> bytes(magic, magic + sizeof magic);
    bytes.reserve(headerSize + tile.size());
    putLittleEndian(bytes, formatVersion, 4);
    putLittleEndian(bytes, digest, 8);
    putLittleEndian(bytes, tile.size(), 8);
    putLittleEndian(bytes, ContentDigest().add(tile).value(), 8);
    bytes.insert(bytes.end(), tile.begin(), tile.end());
    return bytes;
}

std::string BakedNavMesh::write(const fs::path& file) const {
    const std::vector<unsigned char> bytes = serialise();
    fs::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        // The flush brings out a failure of buffered writes while it can still be reported; the
        // stream's destructor would hide it. The enclosing scope then closes the file before it is
        // renamed.
        if (!out ||
            !out.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size())) ||
            !out.flush())
            return "cannot write " + partial.string() + " (" + systemReason() + ")";
    }
    std::error_code ec;
    fs::rename(partial, file, ec);
    if (ec) {
        // Copied first because the remove below reuses ec and would overwrite the reason.
        const std::string reason = ec.message();
        fs::remove(partial, ec);
        return "cannot replace " + file.string() + " (" + reason + ")";
    }
    return {};
}

} // namespace engine
