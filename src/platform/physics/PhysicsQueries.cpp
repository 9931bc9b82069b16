/*
 * Answers rays, sphere sweeps and sphere overlaps against a Bullet world and turns what Bullet
 * finds into the engine's colliders. Each query checks its input, then sets up a callback on the
 * stack that picks candidates by layer and gathers the result. Rays go to the grid nearest box
 * first and fall back to the tree, with one RayCallback collecting hits on either path. sphereCast
 * and overlapSphere use Bullet's own world tests, while checkSphere walks the grid's candidates
 * itself so that it can stop early. Rays and sweeps both end in fillHit, which has the last word
 * on whether there was a hit.
 */
#include "platform/physics/PhysicsQueries.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderLookup.h"
#include "platform/physics/GridIndexedBroadphase.h"
#include "platform/physics/PrimitiveOverlap.h"
#include "platform/physics/RayNarrowPhase.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <iterator>
#include <optional>

namespace engine {
namespace {

// Rays longer than this count as unlimited.
constexpr float longestRay = 1e5f;

// Closest hit, filtered by the target's layer only.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestRayResultCallback(from, to), mask(layers) {}
    // Replaces Bullet's two-way filter: the target's own collision mask is not asked, so a
    // collider that touches nothing can still be hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound shape Bullet reports the child's index here.
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        // The base class records the object, normal and fraction of this same hit, so childIndex
        // and the object describe one hit when fillHit reads them.
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    uint32_t mask;
    int childIndex = -1;
};

// One candidate at a time, as Bullet's own ray does it: the narrow phase for the wanted layers,
// none once a hit at the very start is known.
struct NearestRay : GridIndexedBroadphase::NearestFirst {
    NearestRay(const btVector3& from, const btVector3& to, RayCallback& result)
        : start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to), callback(result) {}
    // The fraction starts at 1 and shrinks with each nearer hit. Returning it on every path, even
    // for a skipped candidate, is what lets the grid decide that no remaining box can hold a
    // nearer one.
    btScalar test(btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (callback.m_closestHitFraction > 0.f && callback.needsCollision(object->getBroadphaseHandle()))
            RayNarrowPhase::test(start, end, *object, callback);
        return callback.m_closestHitFraction;
    }
    btTransform start, end;
    RayCallback& callback;
};

// The ray over the broadphase's tree, where the grid declines it: set up as btCollisionWorld::rayTest
// sets up its own, with our narrow phase for each candidate.
struct TreeRay : btBroadphaseRayCallback {
    TreeRay(const btVector3& from, const btVector3& to, RayCallback& result)
        : start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to), callback(result) {
        // The tree reads these three members to cull boxes, so they must be set before rayTest is
        // called. The length is in world units, not a fraction: a ray from the origin to (0, 0,
        // -50) gets a length of 50, an inverse of -1 in z with its sign set to 1, and
        // BT_LARGE_FLOAT in x and y, where dividing by zero is avoided.
        const GridIndexedBroadphase::Ray ray = GridIndexedBroadphase::Ray::between(from, to);
        m_rayDirectionInverse = ray.inverse;
        std::copy(std::begin(ray.signs), std::end(ray.signs), m_signs);
        m_lambda_max = ray.length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the start, so later candidates skip the narrow
        // phase.
        if (callback.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (callback.needsCollision(object->getBroadphaseHandle()))
            RayNarrowPhase::test(start, end, *object, callback);
        return true;
    }
    btTransform start, end;
    RayCallback& callback;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestConvexResultCallback(from, to), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // A fraction of zero means the sphere already overlaps the target where it starts. Such a
        // hit is dropped before childIndex is touched, and the unchanged fraction keeps the rest
        // of the sweep at full length, so a collider further on can still be found.
        if (result.m_hitFraction <= 0.f) return m_closestHitFraction;
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    uint32_t mask;
    int childIndex = -1;
};

// Whether the probe overlaps any of our colliders: once one is found no further candidate is tested.
struct AnyOverlapCallback : btCollisionWorld::ContactResultCallback {
    AnyOverlapCallback(const btCollisionObject* self, uint32_t layers) : probe(self), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Including the found flag here turns away any candidate offered after the first overlap.
        return !found && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // A positive distance is a gap between the shapes, so only touching or penetrating points
        // count.
        if (point.getDistance() > 0.f) return 0;
        // The probe can come as either side of the pair, and each index belongs to its own side,
        // so the wrapper and index of the other object must be picked together.
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        if (probeFirst ? colliderIn(wrap1, index1) : colliderIn(wrap0, index0)) found = true;
        return 0;
    }
    const btCollisionObject* probe;
    uint32_t mask;
    bool found = false;
};

// Whether a sphere overlaps one of our colliders in `object`, in closed form; none when the object
// holds a shape other than a sphere, a box or a capsule, which Bullet's contact test answers.
std::optional<bool> sphereOverlapsColliderOf(const btVector3& center, btScalar radius,
                                             const btCollisionObject& object) {
    // There are three answers: true, false, and none for "ask Bullet". An overlap with a shape
    // that belongs to no collider counts as false, not as none.
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape->isCompound()) {
        const auto overlap =
            PrimitiveOverlap::sphereOverlaps(center, radius, *shape, object.getWorldTransform());
        if (!overlap) return std::nullopt;
        return *overlap && colliderOf(&object, -1);
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // The loop goes on after an overlap because a later child may be of a shape without a closed
    // form, and then the whole object is left to Bullet. With an overlapping box followed by a
    // hull, the answer is none, whichever of the two comes first. A compound without children
    // gives false.
    bool found = false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        // Child transforms are relative to the compound, so the object's transform has to stand on
        // the left to bring the child into world space.
        const auto overlap =
            PrimitiveOverlap::sphereOverlaps(center, radius, *compound->getChildShape(i),
                                             object.getWorldTransform() * compound->getChildTransform(i));
        if (!overlap) return std::nullopt;
        found = found || (*overlap && colliderOf(&object, i));
    }
    return found;
}

// Hands the probe and each candidate of the wanted layers to the narrow phase, as Bullet's contact
// test does, until the answer is known.
struct AnyOverlapTester : btBroadphaseAabbCallback {
    AnyOverlapTester(btCollisionWorld& in, btCollisionObject& self, btScalar radius,
                     AnyOverlapCallback& result)
        : world(in), probe(self), probeRadius(radius), any(result) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (any.found) return false;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == &probe || !any.needsCollision(other->getBroadphaseHandle())) return true;
        // The condition asks whether there is an answer, not whether it is yes: a closed-form "no"
        // is stored as such and does not fall through to the slower contact test. Storing it
        // cannot erase an earlier find, since a set flag has already returned above.
        if (const auto overlap =
                sphereOverlapsColliderOf(probe.getWorldTransform().getOrigin(), probeRadius, *other))
            any.found = *overlap;
        else
            world.contactPairTest(&probe, other, any);
        return true;
    }
    btCollisionWorld& world;
    btCollisionObject& probe;
    btScalar probeRadius;
    AnyOverlapCallback& any;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* self, uint32_t layers) : probe(self), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // Bullet reports near misses too; only real overlaps count.
        if (point.getDistance() > 0.f) return 0;
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        Collider* collider = probeFirst ? colliderIn(wrap1, index1) : colliderIn(wrap0, index0);
        // One pair can report several contact points, and a compound can report several children,
        // so a collider is added only the first time it is seen. The list keeps the order in which
        // they were found.
        if (collider && std::find(found.begin(), found.end(), collider) == found.end())
            found.push_back(collider);
        return 0;
    }
    const btCollisionObject* probe;
    uint32_t mask;
    std::vector<Collider*> found;
};

} // namespace

// Returns false and leaves `hit` untouched when the Bullet object maps to no collider, so a
// caller's old values survive a miss. `hit` may be null when only the yes or no is wanted.
bool PhysicsQueries::fillHit(const btCollisionObject* object, int childIndex, const btVector3& point,
                             const btVector3& normal, float distance, RaycastHit* hit) {
    Collider* collider = colliderOf(object, childIndex);
    if (!collider) return false;
    if (hit) {
        hit->collider = collider;
        hit->gameObject = &collider->gameObject();
        hit->rigidBody = collider->attachedRigidBody();
        hit->point = fromBullet(point);
        // A normal close to zero cannot be normalised without dividing by almost nothing, so it is
        // given as the zero vector.
        hit->normal = normal.fuzzyZero() ? Vec3(0.f) : fromBullet(normal.normalized());
        hit->distance = distance;
    }
    return true;
}

bool PhysicsQueries::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                             RaycastHit* hit) const {
    const float length2 = glm::dot(direction, direction);
    // The comparisons are negated so that NaN fails them too. Directions shorter than about a
    // millionth of a unit count as zero.
    if (!(length2 > 1e-12f) || !(maxDistance > 0.f)) return false;
    const Vec3 unit = direction / std::sqrt(length2);
    // The default distance is infinity, which would put the end point at infinity or NaN; the cap
    // keeps it finite.
    const float reach = std::min(maxDistance, longestRay);
    const btVector3 from = toBullet(origin);
    const btVector3 to = toBullet(origin + unit * reach);
    RayCallback callback(from, to, mask.bits);
    NearestRay nearest(from, to, callback);
    // A refusal leaves the callback as it was, with its fraction still 1, so the tree can start
    // afresh with the same one. NearestRay and TreeRay hold references to it, and it has to
    // outlive them both.
    if (!grid_.rayTestNearestFirst(from, to, mask.bits, nearest)) {
        TreeRay tree(from, to, callback);
        grid_.rayTest(from, to, tree, btVector3(0, 0, 0), btVector3(0, 0, 0));
    }
    if (!callback.hasHit()) return false;
    // The fraction is of the capped ray, so it is scaled by reach and not by maxDistance or the
    // given direction's length. With direction (0, 0, 2) and a distance of 50 the ray ends 50
    // units away, and a fraction of 0.3 is a distance of 15.
    return fillHit(callback.m_collisionObject, callback.childIndex, callback.m_hitPointWorld,
                   callback.m_hitNormalWorld, callback.m_closestHitFraction * reach, hit);
}

bool PhysicsQueries::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                LayerMask mask, RaycastHit* hit) const {
    const float length2 = glm::dot(direction, direction);
    // Unlike the overlap queries, a sweep needs a radius above zero; NaN is turned away as well.
    if (!(length2 > 1e-12f) || !(maxDistance > 0.f) || !(radius > 0.f)) return false;
    const Vec3 unit = direction / std::sqrt(length2);
    const float reach = std::min(maxDistance, longestRay);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), toBullet(origin + unit * reach));
    SweepCallback callback(from.getOrigin(), to.getOrigin(), mask.bits);
    world_.convexSweepTest(&sphere, from, to, callback, 0.f);
    if (!callback.hasHit()) return false;
    // The distance is how far the sphere's centre travels, not how far away the contact point is.
    // A sphere of radius 0.5 swept 20 units at a wall 10 away stops at a fraction of about 0.475,
    // which gives 9.5, while the hit point lies on the wall.
    return fillHit(callback.m_hitCollisionObject, callback.childIndex, callback.m_hitPointWorld,
                   callback.m_hitNormalWorld, callback.m_closestHitFraction * reach, hit);
}

std::vector<Collider*> PhysicsQueries::overlapSphere(const Vec3& center, float radius, LayerMask mask) const {
    if (!(radius >= 0.f)) return {};
    // A radius of zero is allowed and asks about a point, which is given a tiny size so that
    // Bullet has a sphere to test. Negative and NaN radii have already returned an empty list.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world. It only lends its shape and transform to the test, so
    // it needs no removal and cannot be found by other queries.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(center)));
    OverlapCallback overlaps(&probe, mask.bits);
    world_.contactTest(&probe, overlaps);
    // The list is a member of a local object, which a plain return would copy; the move hands over
    // its storage.
    return std::move(overlaps.found);
}

bool PhysicsQueries::checkSphere(const Vec3& center, float radius, LayerMask mask) const {
    if (!(radius >= 0.f)) return false;
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(center)));
    AnyOverlapCallback any(&probe, mask.bits);
    // Only the colliders on the wanted layers are looked at: a soldier's sight sphere takes in a
    // crowd of other enemies, none of which could answer it.
    btVector3 min, max;
    // The box only chooses candidates; corners of it lie outside the sphere, so each candidate
    // still gets an exact test.
    sphere.getAabb(probe.getWorldTransform(), min, max);
    // Takes the radius from the shape, not from the argument, so that the closed-form test and the
    // contact test use the same raised minimum: a radius of 0 is tested as 0.0001 by both.
    AnyOverlapTester tester(world_, probe, sphere.getRadius(), any);
    grid_.aabbTest(min, max, mask.bits, tester);
    return any.found;
}

} // namespace engine
