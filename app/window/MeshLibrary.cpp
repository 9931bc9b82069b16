/*
 * Builds the triangle lists of the built-in shapes, reads model files into the same layout and
 * keeps both on the graphics card, addressed by index. The constructor uploads the built-in shapes
 * first, so their indices come before those of the models that find() loads on request. Shapes and
 * models alike end in upload(), which measures the bounds, records the vertex layout in a vertex
 * array and appends to meshes_. Per-object attributes come from a buffer the caller supplies, and
 * bindInstances() has to point them at a batch before that batch is drawn.
 */
#include "MeshLibrary.h"

#include "DrawBatches.h"
#include "platform/core/Log.h"
#include "platform/render/ModelFile.h"
#include "platform/scene/SceneError.h"

// Has to come before the GL headers, which declare functions such as glGenBuffers only when it is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <numbers>

namespace app {
namespace {

using engine::Vec3;

// Position, normal and colour of one corner, as the vertex buffer holds them.
constexpr int floatsPerVertex = 10;

// The order here fixes the attribute offsets in upload(): position at float 0, normal at 3, colour
// at 6.
void put(std::vector<float>& out, const Vec3& p, const Vec3& n, const engine::Color& c = {}) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
}

// A ring of a surface of revolution about y: its height and radius, and the normal's up and out parts.
struct Ring {
    float y, radius, normalUp, normalOut;
};

constexpr int segments = 32;

// Joins each ring to the next with a band of 32 quads, written out as 32 * 6 = 192 corners. A ring
// of radius 0 closes a cap; two rings at the same place with different normals make a band without
// area, and so a hard edge.
std::vector<float> lathe(const std::vector<Ring>& rings, Vec3 stretch = Vec3(1.f)) {
    std::vector<float> out;
    auto at = [&](const Ring& r, int s, Vec3& p, Vec3& n) {
        // s reaches 32 on the far side of the last quad: a full turn, where the band meets its
        // start.
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
        p = Vec3(r.radius * std::cos(a), r.y, r.radius * std::sin(a)) * stretch;
        // A stretched sphere's normals shrink where its surface grows.
        n = glm::normalize(Vec3(r.normalOut * std::cos(a), r.normalUp, r.normalOut * std::sin(a)) / stretch);
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            Vec3 p[4], n[4];
            at(rings[i], s, p[0], n[0]);
            at(rings[i], s + 1, p[1], n[1]);
            at(rings[i + 1], s, p[2], n[2]);
            at(rings[i + 1], s + 1, p[3], n[3]);
            for (int k : {0, 2, 1, 1, 2, 3})
                put(out, p[k], n[k]);
        }
    return out;
}

// Rings from the top pole to the bottom one, of radius 0.5 at the equator. A halfGap of 0.5 moves
// the poles to 1 and -1, a capsule 2 high and 1 wide; its equator becomes two rings, 18 in all
// instead of 17, and the band between them is the straight wall.
std::vector<Ring> sphereRings(float halfGap) {
    constexpr int stacks = 16;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / stacks;
        const float up = std::cos(phi), out = std::sin(phi);
        // A capsule is a sphere cut at its equator with the halves pulled apart.
        if (halfGap > 0.f && i == stacks / 2) {
            rings.push_back({halfGap, 0.5f, 0.f, 1.f});
            rings.push_back({-halfGap, 0.5f, 0.f, 1.f});
            continue;
        }
        rings.push_back({0.5f * up + (i < stacks / 2 ? halfGap : -halfGap), 0.5f * out, up, out});
    }
    return rings;
}

// u and v are half the sides, so the 5 passed for the plane gives a square 10 wide.
std::vector<float> flat(Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    std::vector<float> out;
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (int k : {0, 1, 2, 0, 2, 3})
        put(out, corners[k], n);
    return out;
}

std::vector<float> box() {
    std::vector<float> out;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.f, 1.f}) {
            // Both faces of an axis use the same u and v, so seen from outside they wind opposite
            // ways. The renderer draws with culling off and lights by the normal, so the winding
            // does not show.
            const Vec3 n = axes[axis] * side;
            const std::vector<float> face =
                flat(n * 0.5f, axes[(axis + 1) % 3] * 0.5f, axes[(axis + 2) % 3] * 0.5f, n);
            out.insert(out.end(), face.begin(), face.end());
        }
    return out;
}

std::vector<float> verticesOf(engine::PrimitiveMesh mesh) {
    using engine::PrimitiveMesh;
    switch (mesh) {
    case PrimitiveMesh::Cube:
        return box();
    case PrimitiveMesh::Sphere:
        return lathe(sphereRings(0.f));
    case PrimitiveMesh::Capsule:
        return lathe(sphereRings(0.5f));
    case PrimitiveMesh::Cylinder:
        // Top disc, wall and bottom disc; each rim is listed twice so that the cap's normals do
        // not blend into the wall's.
        return lathe({{1.f, 0.f, 1.f, 0.f},
                      {1.f, 0.5f, 1.f, 0.f},
                      {1.f, 0.5f, 0.f, 1.f},
                      {-1.f, 0.5f, 0.f, 1.f},
                      {-1.f, 0.5f, -1.f, 0.f},
                      {-1.f, 0.f, -1.f, 0.f}});
    case PrimitiveMesh::Plane:
        return flat(Vec3(0.f), {5.f, 0.f, 0.f}, {0.f, 0.f, 5.f}, {0.f, 1.f, 0.f});
    case PrimitiveMesh::Quad:
        return flat(Vec3(0.f), {0.5f, 0.f, 0.f}, {0.f, 0.5f, 0.f}, {0.f, 0.f, -1.f});
    case PrimitiveMesh::Ellipsoid:
        return lathe(sphereRings(0.f), {1.f, 0.7f, 1.5f});
    }
    return box();
}

// upload() numbers the meshes in this order and primitive() casts the enum value straight to an
// index, so the two orders have to agree.
constexpr engine::PrimitiveMesh primitives[] = {
    engine::PrimitiveMesh::Cube,     engine::PrimitiveMesh::Sphere, engine::PrimitiveMesh::Capsule,
    engine::PrimitiveMesh::Cylinder, engine::PrimitiveMesh::Plane,  engine::PrimitiveMesh::Quad,
    engine::PrimitiveMesh::Ellipsoid};

engine::Bounds boundsOf(const std::vector<float>& vertices) {
    if (vertices.empty()) return {};
    // Starting from the first corner, not from zero, keeps the origin out of the box of a model
    // that lies away from it.
    Vec3 low(vertices[0], vertices[1], vertices[2]), high = low;
    for (size_t at = 0; at + 2 < vertices.size(); at += floatsPerVertex) {
        const Vec3 corner(vertices[at], vertices[at + 1], vertices[at + 2]);
        low = glm::min(low, corner);
        high = glm::max(high, corner);
    }
    return engine::Bounds::fromMinMax(low, high);
}

// A model is named by a path inside the models folder: nothing absolute and no way up out of it.
bool plainModelName(const std::string& name) {
    const std::filesystem::path path(name);
    // A backslash is an ordinary character in a POSIX path, so the check by parts below would not
    // split on it. Subfolders written with '/' pass.
    if (name.empty() || path.is_absolute() || name.find('\\') != std::string::npos) return false;
    for (const auto& part : path)
        if (part == ".." || part == ".") return false;
    return true;
}

} // namespace

MeshLibrary::MeshLibrary(unsigned instances) : instances_(instances) {
    for (engine::PrimitiveMesh mesh : primitives)
        upload(verticesOf(mesh), false);
}

// The instance buffer is left alone: it belongs to whoever passed its name in.
MeshLibrary::~MeshLibrary() {
    for (Mesh& mesh : meshes_) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteVertexArrays(1, &mesh.vao);
    }
}

int MeshLibrary::find(const std::string& model, engine::PrimitiveMesh fallback,
                      const std::filesystem::path& root) {
    if (model.empty()) return primitive(fallback);
    auto known = models_.find(model);
    // A failed load is stored as well, as -1. The key is the name alone, so root matters only on
    // the first request.
    if (known == models_.end()) known = models_.emplace(model, loadModel(model, root)).first;
    // The fallback is picked per call, so two renderers naming the same broken model can each get
    // their own shape.
    return known->second >= 0 ? known->second : primitive(fallback);
}

int MeshLibrary::loadModel(const std::string& model, const std::filesystem::path& root) {
    if (!plainModelName(model)) {
        engine::Log::error("model \"" + model +
                           "\": not a file name inside assets/models; the object is drawn as its box");
        return -1;
    }
    try {
        const engine::ModelFile file = engine::ModelFile::load(root / "assets" / "models" / model);
        std::vector<float> vertices;
        vertices.reserve(file.vertices().size() * floatsPerVertex);
        for (const engine::ModelVertex& v : file.vertices())
            put(vertices, v.position, v.normal, v.color);
        return upload(vertices, file.translucent());
    } catch (const engine::SceneError& error) {
        engine::Log::error(std::string(error.what()) + "; the object is drawn as its box");
        return -1;
    }
}

// Returns the new mesh's index. meshes_ only grows while the library lives, so indices stay valid,
// but a reference from at() may not outlive the next upload, which can move the vector.
int MeshLibrary::upload(const std::vector<float>& vertices, bool translucent) {
    Mesh mesh;
    mesh.count = static_cast<int>(vertices.size() / floatsPerVertex);
    mesh.translucent = translucent;
    mesh.bounds = boundsOf(vertices);
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer stores the buffer bound at that moment in the bound vertex array, so
    // both have to be bound before the layout is described.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = floatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // Locations 3 to 11 are the instance's: four columns of the model matrix, three of the normals'
    // matrix, the colour and the flash, one set per drawn object.
    for (GLuint location = 3; location < 12; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(mesh);
    return static_cast<int>(meshes_.size()) - 1;
}

// Leaves the vertex array bound for the draw call that follows. Each column is one vec4, so
// location 7 (column 4) reads 4 * 16 = 64 bytes past offset; Instance has to begin with these nine
// vectors, tightly packed, in the order of the locations.
void MeshLibrary::bindInstances(int index, size_t offset) const {
    glBindVertexArray(at(index).vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint column = 0; column < 9; ++column)
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(offset + column * sizeof(glm::vec4)));
}

} // namespace app
