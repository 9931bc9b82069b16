/*
 * Collects the scene's fixed colliders as world-space triangles for Recast, along with the solid
 * volumes whose insides must be cleared. gather() filters objects and hands their colliders to
 * addCollider(), which reduces boxes, spheres and capsules to eight corners for addSolidBox(),
 * while other meshes go triangle by triangle through addSurfaceTriangle(). Vertices and triangles
 * are flat arrays, and addVertex() keeps min and max in step with them. Winding matters
 * throughout, because Recast takes a triangle for floor by the direction of its normal.
 */
#include "platform/navigation/NavMeshGeometry.h"

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// Recast's triangle normal: (b - a) x (c - a), whose y decides whether it is walkable.
float recastNormalY(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e0 = b - a;
    const Vec3 e1 = c - a;
    // For a = (0,0,0), b = (0,0,1), c = (1,0,0) this is 1 * 1 - 0 * 0 = 1, a triangle facing up;
    // swapping b and c gives -1.
    return e0.z * e1.x - e0.x * e1.z;
}

// Not normalised, because addTriangle() needs just the sign of its dot product.
Vec3 recastNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 e0 = b - a;
    const Vec3 e1 = c - a;
    return {e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x};
}

// Looks through the parents as well: a collider on a child moves with a body further up and must
// not be baked into the mesh.
bool movedByABody(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->getComponent<RigidBody>()) return true;
    return false;
}

bool isActor(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->compareTag("Player") || o->compareTag("Enemy")) return true;
    return false;
}

// Andrew's monotone chain over the corners' x and z.
std::vector<float> footprintOf(const Vec3 (&corners)[8]) {
    std::vector<glm::vec2> points;
    for (const Vec3& c : corners)
        points.emplace_back(c.x, c.z);
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for both chains, since a point can be pushed once in each.
    std::vector<glm::vec2> hull(2 * points.size());
    size_t k = 0;
    for (const glm::vec2& p : points) {
        // Popping on zero as well removes repeated and collinear points. An upright box has each
        // x, z pair twice, and its eight corners come out as four.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.f)
            --k;
        hull[k++] = p;
    }
    // Walks back along the other side, starting at the second to last point. The lower limit
    // protects the finished first chain from being popped.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f)
            --k;
        hull[k++] = points[i];
    }
    // The second chain ends on the starting point, so that repeat is cut off.
    hull.resize(k > 1 ? k - 1 : k);
    std::vector<float> outline;
    // Recast wants x, y, z triples here but ignores y; the volume's height range is passed
    // separately.
    for (const glm::vec2& p : hull)
        outline.insert(outline.end(), {p.x, 0.f, p.y});
    return outline;
}

// Bit 0 of the index picks the x side, bit 1 the y side and bit 2 the z side, so corner 5 of a
// cube of size 2 about the origin is (1, -1, 1) before the transform. The face table in
// addSolidBox() relies on this numbering.
void boxCorners(const Transform& transform, const Vec3& center, const Vec3& size, Vec3 (&corners)[8]) {
    for (int i = 0; i < 8; ++i) {
        const Vec3 local =
            center + size * 0.5f * Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        corners[i] = transform.transformPoint(local);
    }
}

// Meshes other than the "box" primitive add surfaces but no volume, so nothing is cleared inside
// them.
void addMesh(NavMeshGeometry& geometry, const MeshCollider& mesh) {
    const Transform& transform = mesh.gameObject().transform();
    if (mesh.primitive == "box") {
        Vec3 corners[8];
        boxCorners(transform, Vec3(0.f), Vec3(1.f), corners);
        geometry.addSolidBox(corners);
        return;
    }
    std::vector<Vec3> vertices = mesh.vertices;
    std::vector<int> triangles = mesh.triangles;
    if (mesh.primitive == "plane") {
        vertices = {{-5.f, 0.f, -5.f}, {5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, {-5.f, 0.f, 5.f}};
        triangles = {0, 2, 1, 0, 3, 2};
    } else if (!mesh.primitive.empty()) {
        return; // the collider itself reports the unknown primitive
    }
    // A leftover of one or two indices at the end is ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        const int n = static_cast<int>(vertices.size());
        // A bad index ends this mesh; the triangles added before it stay.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
        geometry.addSurfaceTriangle(transform.transformPoint(vertices[a]),
                                    transform.transformPoint(vertices[b]),
                                    transform.transformPoint(vertices[c]));
    }
}

// Spheres and capsules count as their bounding boxes in local space, so they block somewhat more
// than their true shape. Unknown collider types add nothing.
void addCollider(NavMeshGeometry& geometry, const Collider& collider) {
    const Transform& transform = collider.gameObject().transform();
    Vec3 corners[8];
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        boxCorners(transform, box->center, box->size, corners);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        boxCorners(transform, sphere->center, Vec3(2.f * sphere->radius), corners);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        Vec3 size(2.f * capsule->radius);
        // A capsule of radius 0.5 and height 2 along axis 1 becomes 1 x 2 x 1. A height below the
        // diameter is raised to it, and an axis outside 0 to 2 leaves a cube.
        if (capsule->direction >= 0 && capsule->direction <= 2)
            size[capsule->direction] = std::max(capsule->height, 2.f * capsule->radius);
        boxCorners(transform, capsule->center, size, corners);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        addMesh(geometry, *mesh);
        return;
    } else {
        return;
    }
    geometry.addSolidBox(corners);
}

} // namespace

int NavMeshGeometry::addVertex(const Vec3& v) {
    const bool first = vertices.empty();
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    // The first vertex sets both limits, so the starting values of min and max have no influence.
    min = first ? v : glm::min(min, v);
    max = first ? v : glm::max(max, v);
    return static_cast<int>(vertices.size() / 3 - 1);
}

// Flips the triangle when its normal points against the hint, so callers need not care about
// winding. The indices must come from addVertex().
void NavMeshGeometry::addTriangle(int a, int b, int c, const Vec3& outwardHint) {
    auto at = [this](int i) { return Vec3(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]); };
    if (glm::dot(recastNormal(at(a), at(b), at(c)), outwardHint) < 0.f) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
}

// Turns the triangle face up whichever way it was wound, since a lone surface has no outside to go
// by. A vertical one has a y of 0, stays as it is and fails the slope test later.
void NavMeshGeometry::addSurfaceTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const int ia = addVertex(a), ib = addVertex(b), ic = addVertex(c);
    triangles.insert(triangles.end(), {ia, ib, ic});
    if (recastNormalY(a, b, c) < 0.f)
        std::swap(triangles[triangles.size() - 1], triangles[triangles.size() - 2]);
}

void NavMeshGeometry::addSolidBox(const Vec3 (&corners)[8]) {
    int index[8];
    Vec3 middle(0.f);
    for (int i = 0; i < 8; ++i) {
        index[i] = addVertex(corners[i]);
        middle += corners[i] / 8.f;
    }
    // Each face by the corner bit it fixes and the value of that bit.
    static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Each row runs round the edge of its face, so the two triangles share the diagonal from its
    // first to its third corner. The hint from the box's middle to the face's middle also holds
    // under mirroring transforms.
    for (const auto& face : faces) {
        Vec3 faceMiddle(0.f);
        for (int corner : face)
            faceMiddle += corners[corner] / 4.f;
        const Vec3 outward = faceMiddle - middle;
        addTriangle(index[face[0]], index[face[1]], index[face[2]], outward);
        addTriangle(index[face[0]], index[face[2]], index[face[3]], outward);
    }
    // Stored as an upright prism, so a tilted box is covered by its outline from above and its
    // full height range.
    Volume volume;
    volume.footprint = footprintOf(corners);
    volume.bottom = std::numeric_limits<float>::max();
    volume.top = std::numeric_limits<float>::lowest();
    for (const Vec3& c : corners) {
        volume.bottom = std::min(volume.bottom, c.y);
        volume.top = std::max(volume.top, c.y);
    }
    volumes.push_back(std::move(volume));
}

NavMeshGeometry NavMeshGeometry::gather(const World& world, LayerMask layers) {
    NavMeshGeometry geometry;
    world.forEachObject([&](GameObject& object) {
        if (!layers.contains(object.layer())) return;
        for (const auto& component : object.components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || collider->isTrigger || !collider->enabled()) continue;
            // Tested after a usable collider is found, which spares other objects the walk up
            // their parents. The return skips this object, and the traversal goes on with the
            // next.
            if (movedByABody(object) || isActor(object)) return;
            addCollider(geometry, *collider);
        }
    });
    return geometry;
}

} // namespace engine
