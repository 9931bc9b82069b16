#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Collider;
class PhysicsQueryListener;

// Layer settings (process-wide, like project settings) and queries over the current world's physics.
//
// Queries see the colliders that are in the world now (switching one on or off, or its object,
// takes effect at once; one switched on is placed where its object is) at the poses of the last
// physics step: call syncTransforms() first to see transforms that scripts moved since then. Rays
// and sphere tests also hit trigger colliders.
class Physics {
public:
    static constexpr int layerCount = 32;
    static constexpr float unlimited = std::numeric_limits<float>::infinity();
    static Vec3 gravity() { return {0.f, -9.81f, 0.f}; }

    // --- layers ---
    // The layer's name, or empty when it has none.
    static std::string layerName(int layer);
    // The layer with this name, or -1.
    static int layerFromName(std::string_view name);
    static void setLayerName(int layer, std::string name);
    // Whether colliders on these layers touch (both ways). All pairs do by default.
    static bool layersCollide(int a, int b);
    static void setLayerCollision(int a, int b, bool collide);
    // The layers that `layer` touches.
    static uint32_t collisionMask(int layer);
    // Back to the default names and the all-collide matrix.
    static void resetLayers();
    // Every layer but "IgnoreRays".
    static LayerMask defaultRaycastLayers();
    // Changes with every edit of the collision matrix, so worlds know to filter again.
    static uint64_t layerRevision();

    // --- queries ---
    // The closest collider along the ray within maxDistance. The direction need not be normalised;
    // a zero direction hits nothing.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = unlimited,
                        LayerMask mask = defaultRaycastLayers(), RaycastHit* hit = nullptr);
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = unlimited, LayerMask mask = defaultRaycastLayers());
    // The first collider a sphere of `radius` meets when swept along the direction. Colliders the
    // sphere already overlaps where it starts are not reported.
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = unlimited, LayerMask mask = defaultRaycastLayers());
    // Every collider that overlaps the sphere (each once).
    static std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                                LayerMask mask = defaultRaycastLayers());
    // Whether any collider overlaps the sphere: overlapSphere's answer without the list, stopping at
    // the first one found.
    static bool checkSphere(const Vec3& center, float radius, LayerMask mask = defaultRaycastLayers());
    // Pushes the transforms scripts moved since the last step to the physics world now.
    static void syncTransforms();

    // Tells `listener` of every query from now on (null: none). It must outlive its installation.
    static void setQueryListener(PhysicsQueryListener* listener) { listener_ = listener; }

private:
    static inline PhysicsQueryListener* listener_ = nullptr;
};

} // namespace engine
