/*
 * Keeps one table of mesh, name and box size, from which the name lookups, the local bounds and
 * the scene reading are answered; a new enum value needs an entry here.
 */
#include "platform/render/PrimitiveMesh.h"

#include <array>
#include <string>

namespace engine {
namespace {

struct Entry {
    PrimitiveMesh mesh;
    std::string_view name;
    // Half sizes from the centre: the ellipsoid's height of 0.7 gives 0.35.
    Vec3 extents;
};

constexpr std::array<Entry, 7> meshes{{
    {PrimitiveMesh::Cube, "cube", {0.5f, 0.5f, 0.5f}},
    {PrimitiveMesh::Sphere, "sphere", {0.5f, 0.5f, 0.5f}},
    {PrimitiveMesh::Capsule, "capsule", {0.5f, 1.f, 0.5f}},
    {PrimitiveMesh::Cylinder, "cylinder", {0.5f, 1.f, 0.5f}},
    {PrimitiveMesh::Plane, "plane", {5.f, 0.f, 5.f}},
    {PrimitiveMesh::Quad, "quad", {0.5f, 0.5f, 0.f}},
    {PrimitiveMesh::Ellipsoid, "ellipsoid", {0.5f, 0.35f, 0.75f}},
}};

const Entry& entryOf(PrimitiveMesh mesh) {
    for (const Entry& e : meshes)
        if (e.mesh == mesh) return e;
    // A value without an entry is treated as the cube, so callers get a valid reference.
    return meshes[0];
}

} // namespace

std::string_view nameOf(PrimitiveMesh mesh) {
    return entryOf(mesh).name;
}

std::optional<PrimitiveMesh> primitiveMeshNamed(std::string_view name) {
    for (const Entry& e : meshes)
        if (e.name == name) return e.mesh;
    return std::nullopt;
}

Bounds localBoundsOf(PrimitiveMesh mesh) {
    return {Vec3(0.f), entryOf(mesh).extents};
}

void FieldCodec<PrimitiveMesh>::read(const Json& j, PrimitiveMesh& out, ReadContext&) {
    if (!j.is_string()) throwFieldType(j, "a mesh name");
    const std::string name = j.get<std::string>();
    const auto mesh = primitiveMeshNamed(name);
    // Thrown before out is written, so an unknown name leaves it unchanged; the message lists the
    // table's names.
    if (!mesh) {
        std::string known;
        for (const Entry& e : meshes)
            known += (known.empty() ? "" : ", ") + std::string(e.name);
        throw FieldError("unknown mesh \"" + name + "\" (expected one of " + known + ")");
    }
    out = *mesh;
}

} // namespace engine
