#pragma once

#include "platform/core/Color.h"
#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// What one model file may hold. The shipped models stay far below these; they bound what a broken
// or hostile file can cost before it is refused.
struct ModelLimits {
    static constexpr size_t maxFileBytes = 16u << 20;        // the file itself and each buffer it names
    static constexpr size_t maxBufferBytesInAll = 64u << 20; // the files its buffers name, summed
    static constexpr size_t maxTriangles = 200'000;
    static constexpr size_t maxNodeDepth = 32;
    static constexpr size_t maxNodeVisits = 10'000;
    // Primitives met over all node visits, drawn or not.
    static constexpr size_t maxPrimitiveVisits = 100'000;
    // Vertices and indices read over all primitives (which may share accessors), normals included.
    static constexpr size_t maxElementsRead = 2'000'000;
    // The largest number in a node's transform, and in its product with its parents'.
    static constexpr double maxTransformValue = 1e6;
};

// One corner of a model's triangle, in the game's axes (left-handed, y up, z forward), with its
// material's base colour.
struct ModelVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Color color;
};

// The triangles of a glTF 2.0 model (a .gltf with embedded or neighbouring buffers, or a .glb), as
// one list in the model's own space: every node of the default scene with its transform, every
// triangle primitive in its material's base colour. glTF faces +z with y up, as the game does, but is
// right-handed: x is mirrored so that the model's right is the game's right. Textures are not read.
// Buffers may only be named by a path inside the model's folder.
class ModelFile {
public:
    // Throws SceneError naming the file and the reason (missing, too large, not glTF, a broken
    // accessor or buffer, a transform that is not finite, a limit in ModelLimits passed, no
    // triangles), whatever failed while reading it.
    static ModelFile load(const std::filesystem::path& file);
    // The same for a file's content already in memory; buffers it names are read beside `file`.
    static ModelFile fromBytes(const std::string& bytes, const std::filesystem::path& file);

    const std::vector<ModelVertex>& vertices() const { return vertices_; }
    size_t triangleCount() const { return vertices_.size() / 3; }
    const Bounds& bounds() const { return bounds_; }
    // Whether some material is see-through (base colour alpha below 1).
    bool translucent() const { return translucent_; }

private:
    std::vector<ModelVertex> vertices_;
    Bounds bounds_;
    bool translucent_ = false;
};

} // namespace engine
