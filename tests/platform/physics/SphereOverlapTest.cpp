// Sphere overlaps in closed form against the two tests they stand in for, on the same shapes: Bullet's
// contact test (what a sphere query asked before) and GJK's distance of the cores against the margins
// (what the trigger pairs asked). All three agree but within a rounding of the surface.

#include "BulletReference.h"
#include "PhysicsFixture.h"
#include "platform/physics/PrimitiveOverlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace engine;
using namespace physics_testing;

namespace {

struct Target {
    const char* name;
    std::function<std::unique_ptr<btConvexShape>()> make;
};

std::unique_ptr<btConvexShape> box(const btVector3& half) {
    auto shape = std::make_unique<btBoxShape>(half);
    shape->setMargin(std::min(btScalar(0.04), btScalar(0.25) * half.minAxis()));
    return shape;
}

const Target targets[] = {
    {"sphere", [] { return std::make_unique<btSphereShape>(1.2f); }},
    {"box",
     [] {
         return box({1, 0.5, 2});
     }},
    {"thin box",
     [] {
         return box({2, 0.05, 2});
     }},
    {"box with Bullet's margin", [] { return std::make_unique<btBoxShape>(btVector3(0.3, 0.6, 0.9)); }},
    {"capsule", [] { return std::make_unique<btCapsuleShape>(0.45f, 1.2f); }},
    {"capsule along x", [] { return std::make_unique<btCapsuleShapeX>(0.3f, 2.f); }},
    {"capsule along z", [] { return std::make_unique<btCapsuleShapeZ>(0.6f, 0.5f); }},
};

// What the trigger pairs asked: the cores' distance against the margins, touching cores overlapping.
bool gjkOverlap(const btConvexShape& a, const btTransform& at, const btConvexShape& b,
                const btTransform& bt) {
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, at, &b, bt, bt.getOrigin() - at.getOrigin(), result)) return true;
    return result.distance <= a.getMargin() + b.getMargin();
}

// How far the sphere's surface is from the shape's (negative when they overlap): the core grown by the
// margin, from the shapes' plain geometry.
btScalar gap(const btConvexShape& shape, const btTransform& placement, const btVector3& center,
             btScalar radius) {
    const btVector3 p = placement.invXform(center);
    btVector3 core(0, 0, 0);
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
        core = p;
        core.setMax(-half);
        core.setMin(half);
    } else if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        core[axis] = std::clamp(p[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
    }
    return (p - core).length() - radius - shape.getMargin();
}

TEST(SphereOverlaps, AgreeWithBulletsContactTestAndGjkButAtTheSurface) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(-1.f, 1.f), radius(0.02f, 1.5f);
    const btTransform placement(btQuaternion(btVector3(1, 2, 0.5).normalized(), 0.7f), {-4, 1, 2});
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        const std::unique_ptr<btConvexShape> shape = target.make();
        btCollisionObject object;
        object.setCollisionShape(shape.get());
        object.setWorldTransform(placement);
        int overlapping = 0, near = 0;
        for (int i = 0; i < 3000; ++i) {
            const btScalar r = radius(random);
            // Spheres over and around the shape, some a hair clear of it or into it.
            const btVector3 offset(unit(random), unit(random), unit(random));
            const btVector3 center = placement * (offset * (i % 2 ? 4.f : 2.5f));
            const btScalar apart = gap(*shape, placement, center, r);
            if (std::abs(apart) < 1e-3f) continue; // a rounding at the surface
            near += std::abs(apart) < 0.1f;
            btSphereShape sphere(r);
            btCollisionObject probe;
            probe.setCollisionShape(&sphere);
            const btTransform at(btQuaternion::getIdentity(), center);
            probe.setWorldTransform(at);
            Touching contact;
            world.contactPairTest(&probe, &object, contact);
            const auto closed = PrimitiveOverlap::sphereOverlaps(center, r, *shape, placement);
            ASSERT_TRUE(closed.has_value());
            EXPECT_EQ(*closed, apart < 0) << "sphere " << i;
            EXPECT_EQ(*closed, contact.touching) << "sphere " << i << ", " << apart << " apart";
            EXPECT_EQ(*closed, gjkOverlap(sphere, at, *shape, placement))
                << "sphere " << i << ", " << apart << " apart";
            overlapping += *closed;
        }
        EXPECT_GT(overlapping, 200);
        EXPECT_GT(near, 60);
    }
    btCylinderShape cylinder({0.5, 1, 0.5});
    EXPECT_FALSE(PrimitiveOverlap::sphereOverlaps({0, 0, 0}, 1, cylinder, placement).has_value());
}

// A body of several parts is a compound: a sphere test finds each part where Bullet's contact test
// does, and none where it finds none.
class SphereQueryTest : public PhysicsTest {};

TEST_F(SphereQueryTest, FindsTheBodysPartsWhereBulletsContactTestDoes) {
    load(R"({"objects": [
      {"name": "Body", "position": [2, 1, 0], "rotation": [0, 30, 0], "components": [
        {"type": "RigidBody", "isKinematic": true},
        {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0]}],
       "children": [
        {"name": "Head", "position": [0, 2, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]},
        {"name": "Arm", "position": [1.5, 1, 0], "rotation": [0, 0, 90],
         "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.5}]}]}
    ]})");
    steps(1);
    btCollisionWorld& bullet = physics().bulletWorld();
    std::mt19937 random(23);
    std::uniform_real_distribution<float> across(-2.f, 4.f), height(-1.f, 4.f), radius(0.05f, 0.8f);
    int found = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(::testing::Message() << "sphere " << i);
        const Vec3 center{across(random), height(random), across(random) - 1.f};
        const float r = radius(random);
        btSphereShape sphere(r);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), {center.x, center.y, center.z}));
        Touching contact;
        btCollisionObjectArray& objects = bullet.getCollisionObjectArray();
        for (int o = 0; o < objects.size(); ++o)
            bullet.contactPairTest(&probe, objects[o], contact);
        EXPECT_EQ(Physics::checkSphere(center, r, LayerMask::everything()), contact.touching);
        found += contact.touching;
    }
    EXPECT_GT(found, 30);
}

} // namespace
