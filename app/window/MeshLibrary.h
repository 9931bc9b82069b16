#pragma once

#include "platform/render/Bounds.h"
#include "platform/render/PrimitiveMesh.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

// The meshes on the graphics card: the built-in ones, made at start, and each model file the first
// time a renderer names it. A model that cannot be loaded writes one error line (its file and the
// reason) and is drawn as its renderer's built-in mesh from then on. Needs a current GL context.
class MeshLibrary {
public:
    struct Mesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        int count = 0;
        bool translucent = false;
        engine::Bounds bounds; // around its corners, in its own space
    };

    // `instances` is the buffer each mesh's per-object attributes are read from.
    explicit MeshLibrary(unsigned instances);
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // The index of the mesh to draw: the model's when `model` names one that loads (from
    // `root`/assets/models/), else the built-in `fallback`'s.
    int find(const std::string& model, engine::PrimitiveMesh fallback, const std::filesystem::path& root);
    int primitive(engine::PrimitiveMesh mesh) const { return static_cast<int>(mesh); }
    const Mesh& at(int index) const { return meshes_[static_cast<size_t>(index)]; }
    // Points the instance attributes of mesh `index` at `offset` bytes into the instance buffer.
    void bindInstances(int index, size_t offset) const;

private:
    int upload(const std::vector<float>& vertices, bool translucent);
    int loadModel(const std::string& model, const std::filesystem::path& root);

    unsigned instances_;
    std::vector<Mesh> meshes_;
    // -1 for a model that failed: it is not tried (nor reported) again.
    std::unordered_map<std::string, int> models_;
};

} // namespace app
