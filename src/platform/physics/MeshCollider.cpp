/*
 * Turns a mesh collider's arrays, or a built-in primitive, into a Bullet triangle mesh shape.
 * makeShape copies the source, checks the indices, bakes the scale into the vertices and moves
 * both arrays into a shape that owns them. Input that fails a check is logged and gives an empty
 * shape rather than null.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

namespace engine {
namespace {

// The vertex and index arrays that Bullet's mesh refers to, kept alive by the shape itself.
struct MeshStorage {
    MeshStorage(std::vector<btScalar> vertexData, std::vector<int> indexData)
        : vertices(std::move(vertexData)), indices(std::move(indexData)) {
        // The pointers below are taken from the members, after the move into them. They hold only
        // while neither vector is resized.
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(vertices.size() / 3);
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        mesh.m_vertexStride = 3 * sizeof(btScalar);
        array.addIndexedMesh(mesh, PHY_INTEGER);
    }
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};

// MeshStorage has to be the first base: it is then built before btBvhTriangleMeshShape, whose
// constructor reads the triangles to build its tree, and destroyed after it.
class OwnedMeshShape : private MeshStorage, public btBvhTriangleMeshShape {
public:
    OwnedMeshShape(std::vector<btScalar> vertexData, std::vector<int> indexData)
        : MeshStorage(std::move(vertexData), std::move(indexData)), btBvhTriangleMeshShape(&array, true) {}
};

void primitiveMesh(const std::string& name, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    if (name == "plane") {
        vertices = {{-5.f, 0.f, -5.f}, {5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, {-5.f, 0.f, 5.f}};
        // The order 0, 2, 1 makes the normal point up: (10, 0, 10) x (10, 0, 0) = (0, 100, 0).
        triangles = {0, 2, 1, 0, 3, 2};
    } else if (name == "box") {
        vertices.clear();
        // Bits 0, 1 and 2 of i pick the side in x, y and z: corner 5 is (0.5, -0.5, 0.5). The
        // triangles below rely on this numbering and are wound to face outward.
        for (int i = 0; i < 8; ++i)
            vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    }
}

} // namespace

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vec3& scale) {
    std::vector<Vec3> source = vertices;
    std::vector<int> indices = triangles;
    if (!primitive.empty()) {
        if (primitive != "plane" && primitive != "box") {
            Log::error("MeshCollider on \"" + gameObject().name() + "\": unknown primitive \"" + primitive +
                       "\" (plane or box)");
            return std::make_unique<btEmptyShape>();
        }
        primitiveMesh(primitive, source, indices);
    }
    if (indices.size() % 3 != 0) {
        Log::error("MeshCollider on \"" + gameObject().name() +
                   "\": the triangle list is not a multiple of 3");
        return std::make_unique<btEmptyShape>();
    }
    // Bullet follows the indices without checking them, so a bad one would read outside the vertex
    // array.
    for (int index : indices)
        if (index < 0 || static_cast<size_t>(index) >= source.size()) {
            Log::error("MeshCollider on \"" + gameObject().name() + "\": vertex index " +
                       std::to_string(index) + " is out of range");
            return std::make_unique<btEmptyShape>();
        }
    // No triangles is not treated as an error, so nothing is logged, but Bullet's tree builder
    // must not get an empty mesh.
    if (indices.empty()) return std::make_unique<btEmptyShape>();
    std::vector<btScalar> scaled;
    scaled.reserve(source.size() * 3);
    for (const Vec3& v : source) {
        const Vec3 s = v * scale;
        scaled.insert(scaled.end(), {s.x, s.y, s.z});
    }
    return std::make_unique<OwnedMeshShape>(std::move(scaled), std::move(indices));
}

void MeshCollider::reflect(ClassBuilder<MeshCollider>& c) {
    c.base<Collider>();
    c.field("vertices", &MeshCollider::vertices);
    c.field("triangles", &MeshCollider::triangles);
    c.field("primitive", &MeshCollider::primitive);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::MeshCollider, "MeshCollider")
