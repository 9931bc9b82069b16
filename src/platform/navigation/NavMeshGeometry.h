#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"

#include <vector>

namespace engine {

class World;

// The static walkable geometry of a scene, in world space, as Recast reads it: the triangles of
// every solid collider that no body moves, and the solid volumes (boxes, spheres, capsules) whose
// insides must not become walkable islands (Recast sees a closed shell as hollow).
//
// Objects that are switched off count too: a scene's mesh is built once, and the level controller
// switches on the level roots afterwards. Objects tagged "Player" or "Enemy" are actors, not ground.
struct NavMeshGeometry {
    struct Volume {
        std::vector<float> footprint; // convex outline in x and z, three floats a point (y unused)
        float bottom = 0.f;
        float top = 0.f;
    };

    std::vector<float> vertices; // x, y, z of each vertex
    std::vector<int> triangles;  // three vertex indices each, wound so that up-facing normals point up
    std::vector<Volume> volumes;
    Vec3 min{0.f};
    Vec3 max{0.f};

    bool empty() const { return triangles.empty(); }
    size_t triangleCount() const { return triangles.size() / 3; }

    static NavMeshGeometry gather(const World& world, LayerMask layers);

    // Adds a solid box given by its eight world corners (index bit 0: +x, bit 1: +y, bit 2: +z).
    void addSolidBox(const Vec3 (&corners)[8]);
    // Adds one triangle of a surface; it is walked on from whichever side faces up.
    void addSurfaceTriangle(const Vec3& a, const Vec3& b, const Vec3& c);

private:
    int addVertex(const Vec3& v);
    void addTriangle(int a, int b, int c, const Vec3& outwardHint);
};

} // namespace engine
