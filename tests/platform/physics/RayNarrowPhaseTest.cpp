// Rays answered in closed form against Bullet's own narrow phase (btCollisionWorld::rayTestSingle) on
// the same shapes: the same hits and misses, the same fractions within Bullet's own error, the same
// normals and, for a compound, the same child.
//
// Bullet's cast is iterative: it stops once the ray's point is within 0.01 of the shape, so on a
// curved surface its hits fall up to about a centimetre short of the surface (against a flat face it
// lands on it), and a ray passing within about a centimetre of a curved surface counts as a hit.

#include "platform/physics/RayNarrowPhase.h"

#include "BulletReference.h"
#include "platform/physics/PrimitiveRayCast.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace engine;
using namespace physics_testing;

namespace {

struct Answer {
    bool hit = false;
    btScalar fraction = 1.f;
    btVector3 normal{0, 0, 0};
    int child = -1;
};

Answer answerOf(const ClosestRayWithChild& ray) {
    if (!ray.hasHit()) return {};
    return {true, ray.m_closestHitFraction, ray.m_hitNormalWorld, ray.child};
}

Answer bullets(const btCollisionObject& object, const btVector3& from, const btVector3& to) {
    ClosestRayWithChild ray(from, to);
    btCollisionWorld::rayTestSingle(
        btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(&object), object.getCollisionShape(), object.getWorldTransform(), ray);
    return answerOf(ray);
}

Answer ours(const btCollisionObject& object, const btVector3& from, const btVector3& to) {
    ClosestRayWithChild ray(from, to);
    RayNarrowPhase::test(btTransform(btQuaternion::getIdentity(), from),
                         btTransform(btQuaternion::getIdentity(), to), object, ray);
    return answerOf(ray);
}

// A shape placed in the world, with the same shape grown and shrunk by a little to tell the rays that
// pass clear of its surface from the ones that graze it.
struct Subject {
    const char* name;
    std::function<std::unique_ptr<btCollisionShape>(btScalar grow)> make;
    btTransform placement;
    btVector3 reach; // half the size of the box around the shape, in its own frame
};

std::unique_ptr<btCollisionShape> box(const btVector3& half, btScalar grow) {
    auto shape = std::make_unique<btBoxShape>(half + btVector3(grow, grow, grow));
    // As our box colliders set it: Bullet keeps the margin inside the box.
    shape->setMargin(std::min(btScalar(0.04), btScalar(0.25) * half.minAxis()));
    return shape;
}

std::unique_ptr<btCollisionShape> capsule(int axis, btScalar radius, btScalar cylinder, btScalar grow) {
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius + grow, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius + grow, cylinder);
    return std::make_unique<btCapsuleShape>(radius + grow, cylinder);
}

btTransform placed(const btVector3& axis, btScalar degrees, const btVector3& position) {
    return btTransform(btQuaternion(axis.normalized(), degrees * SIMD_RADS_PER_DEG), position);
}

std::vector<Subject> subjects() {
    const btTransform turned = placed({1, 2, 0.5}, 37, {-4, 1, 2});
    const btTransform upright(btQuaternion::getIdentity(), {3, -2, 7});
    return {
        {"sphere",
         [](btScalar g) { return std::make_unique<btSphereShape>(1.5f + g); },
         upright,
         {1.5, 1.5, 1.5}},
        {"turned sphere",
         [](btScalar g) { return std::make_unique<btSphereShape>(0.3f + g); },
         turned,
         {0.3, 0.3, 0.3}},
        {"box",
         [](btScalar g) {
             return box({1, 0.5, 2}, g);
         },
         upright,
         {1, 0.5, 2}},
        {"turned box",
         [](btScalar g) {
             return box({1, 0.5, 2}, g);
         },
         turned,
         {1, 0.5, 2}},
        {"thin box",
         [](btScalar g) {
             return box({2, 0.05, 2}, g);
         },
         turned,
         {2, 0.05, 2}},
        {"scaled box",
         [](btScalar g) -> std::unique_ptr<btCollisionShape> {
             if (g != 0) return box({1 + g, 0.5f + g, 0.25f + g}, 0);
             auto shape = std::make_unique<btBoxShape>(btVector3(0.5, 0.5, 0.5));
             shape->setLocalScaling({2, 1, 0.5});
             return shape;
         },
         turned,
         {1, 0.5, 0.25}},
        {"capsule", [](btScalar g) { return capsule(1, 0.45f, 1.2f, g); }, upright, {0.45, 1.05, 0.45}},
        {"turned capsule", [](btScalar g) { return capsule(1, 0.45f, 1.2f, g); }, turned, {0.45, 1.05, 0.45}},
        {"capsule along x", [](btScalar g) { return capsule(0, 0.3f, 2.f, g); }, turned, {1.3, 0.3, 0.3}},
        {"capsule along z", [](btScalar g) { return capsule(2, 0.6f, 0.5f, g); }, turned, {0.6, 0.6, 0.85}},
        {"ball-like capsule", [](btScalar g) { return capsule(1, 0.5f, 0.f, g); }, upright, {0.5, 0.5, 0.5}},
    };
}

struct Placed {
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
    Placed(std::unique_ptr<btCollisionShape> s, const btTransform& placement) : shape(std::move(s)) {
        object.setCollisionShape(shape.get());
        object.setWorldTransform(placement);
    }
};

// A ray in a shape's own frame, with what it should meet.
struct LocalRayCase {
    const char* name;
    btVector3 from, to;
    bool hit;
    btScalar fraction;     // where it hits, when it does
    btVector3 normal;      // in the shape's frame
    bool nearEdge = false; // within Bullet's tolerance of a box's edge, where its normal leans between faces
};

// Bullet's cast stops within 0.01 of the surface: how far apart two hits are across it.
btScalar apartAcrossSurface(const Answer& a, const Answer& b, const btVector3& from, const btVector3& to) {
    return std::abs((a.fraction - b.fraction) * (to - from).dot(b.normal));
}
constexpr btScalar bulletTolerance = 0.0101f;

void expectSame(const Answer& expected, const Answer& actual, const btVector3& from, const btVector3& to,
                btScalar normals = 0.99f) {
    ASSERT_EQ(actual.hit, expected.hit);
    if (!actual.hit) return;
    EXPECT_LT(apartAcrossSurface(expected, actual, from, to), bulletTolerance)
        << "fractions " << expected.fraction << " and " << actual.fraction;
    EXPECT_GT(actual.normal.dot(expected.normal), normals)
        << "normal " << actual.normal.x() << " " << actual.normal.y() << " " << actual.normal.z();
    EXPECT_EQ(actual.child, expected.child);
}

void expectCases(const Subject& subject, const std::vector<LocalRayCase>& cases) {
    Placed placed(subject.make(0), subject.placement);
    for (const LocalRayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << subject.name << ", " << c.name);
        const btVector3 from = subject.placement * c.from, to = subject.placement * c.to;
        const Answer mine = ours(placed.object, from, to);
        expectSame(bullets(placed.object, from, to), mine, from, to, c.nearEdge ? 0.7f : 0.99f);
        ASSERT_EQ(mine.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(mine.fraction, c.fraction, 1e-5f);
        const btVector3 normal = subject.placement.getBasis() * c.normal.normalized();
        EXPECT_GT(mine.normal.dot(normal), 0.9999f);
    }
}

// How far `point` lies outside `shape` placed at `placement` (negative inside), from the shapes' plain
// geometry.
btScalar outside(const btCollisionShape& shape, const btTransform& placement, const btVector3& point) {
    const btVector3 p = placement.invXform(point);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        return p.length() - static_cast<const btSphereShape&>(shape).getRadius();
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 q = p.absolute() - static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        btVector3 beyond = q;
        beyond.setMax(btVector3(0, 0, 0));
        return beyond.length() + std::min(q[q.maxAxis()], btScalar(0));
    }
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    btVector3 core(0, 0, 0);
    core[capsule.getUpAxis()] =
        std::clamp(p[capsule.getUpAxis()], -capsule.getHalfHeight(), capsule.getHalfHeight());
    return (p - core).length() - capsule.getRadius();
}

TEST(RayNarrowPhase, SpheresAnswerLikeBullet) {
    const std::vector<LocalRayCase> cases{
        {"through the middle", {-5, 0, 0}, {5, 0, 0}, true, 0.35f, {-1, 0, 0}},
        {"from above", {0, 4, 0}, {0, -1, 0}, true, 0.5f, {0, 1, 0}},
        {"off the middle", {-5, 0.9f, 0}, {5, 0.9f, 0}, true, 0.38f, {-1.2f, 0.9f, 0}},
        {"grazing, just clear", {-5, 1.53f, 0}, {5, 1.53f, 0}, false, 0, {}},
        {"grazing, just in",
         {-5, 1.47f, 0},
         {5, 1.47f, 0},
         true,
         0.5f - std::sqrt(1.5f * 1.5f - 1.47f * 1.47f) / 10,
         {-std::sqrt(1.5f * 1.5f - 1.47f * 1.47f), 1.47f, 0}},
        {"starting inside", {0.5f, 0, 0}, {5, 0, 0}, false, 0, {}},
        {"ending short", {-5, 0, 0}, {-1.6f, 0, 0}, false, 0, {}},
        {"ending just inside", {-5, 0, 0}, {-1.4f, 0, 0}, true, 3.5f / 3.6f, {-1, 0, 0}},
        {"moving away", {-2, 0, 0}, {-8, 0, 0}, false, 0, {}},
    };
    expectCases(subjects()[0], cases);
}

TEST(RayNarrowPhase, BoxesAnswerLikeBulletAtTheirFullSize) {
    const std::vector<LocalRayCase> cases{
        {"through the middle", {-5, 0, 0}, {5, 0, 0}, true, 0.4f, {-1, 0, 0}},
        {"down onto the top", {0.3f, 4, -1}, {0.3f, -4, -1}, true, 3.5f / 8, {0, 1, 0}},
        {"slanting onto the end", {0.2f, 0.1f, 6}, {-0.3f, -0.2f, 0}, true, 4.f / 6, {0, 0, 1}},
        {"along an edge, just in", {-5, 0.49f, 1.99f}, {5, 0.49f, 1.99f}, true, 0.4f, {-1, 0, 0}, true},
        {"along an edge, just clear", {-5, 0.51f, 2.01f}, {5, 0.51f, 2.01f}, false, 0, {}},
        {"parallel to a face, just clear", {-5, 0.52f, 0}, {5, 0.52f, 0}, false, 0, {}},
        {"parallel to a face, just in", {-5, 0.48f, 0}, {5, 0.48f, 0}, true, 0.4f, {-1, 0, 0}},
        {"in beside a corner", {4, 3.5f, 5}, {0.2f, -0.5f, 1.1f}, true, 3 / 3.8f, {1, 0, 0}},
        {"starting inside", {0.5f, 0, 0}, {5, 0, 0}, false, 0, {}},
        {"ending short", {-5, 0, 0}, {-1.1f, 0, 0}, false, 0, {}},
        {"ending just inside", {-5, 0, 0}, {-0.9f, 0, 0}, true, 4.f / 4.1f, {-1, 0, 0}},
    };
    const std::vector<Subject> all = subjects();
    expectCases(all[2], cases);
    expectCases(all[3], cases);
    // A box scaled by Bullet is tested at its scaled size.
    expectCases(all[5], {{"through the middle", {0, 0, -5}, {0, 0, 5}, true, 0.475f, {0, 0, -1}},
                         {"beside it", {1.1f, 0, -5}, {1.1f, 0, 5}, false, 0, {}}});
    expectCases(all[4],
                {{"through a thin box", {0.5f, 3, 0.5f}, {0.5f, -3, 0.5f}, true, 2.95f / 6, {0, 1, 0}}});
}

TEST(RayNarrowPhase, CapsulesAnswerLikeBulletAlongEachAxis) {
    // In the frame of a capsule along y of radius 0.45 and half height 0.6.
    const std::vector<LocalRayCase> cases{
        {"across the side", {-5, 0.2f, 0}, {5, 0.2f, 0}, true, 0.455f, {-1, 0, 0}},
        {"down the axis onto the end", {0, 5, 0}, {0, -5, 0}, true, 0.395f, {0, 1, 0}},
        {"slanting onto the end ball", {3.27f, 3.96f, 0}, {-0.73f, -0.04f, 0}, true, 0.75f, {0.6f, 0.8f, 0}},
        {"grazing the side, just clear", {-5, 0, 0.48f}, {5, 0, 0.48f}, false, 0, {}},
        {"grazing the side, just in",
         {-5, 0, 0.42f},
         {5, 0, 0.42f},
         true,
         0.5f - std::sqrt(0.45f * 0.45f - 0.42f * 0.42f) / 10,
         {-std::sqrt(0.45f * 0.45f - 0.42f * 0.42f), 0, 0.42f}},
        {"beside the axis, just clear", {0.47f, 5, 0}, {0.47f, -5, 0}, false, 0, {}},
        {"starting inside an end", {0, 0.9f, 0}, {0, 5, 0}, false, 0, {}},
        {"ending short", {-5, 0, 0}, {-0.5f, 0, 0}, false, 0, {}},
    };
    const std::vector<Subject> all = subjects();
    expectCases(all[6], cases);
    expectCases(all[7], cases);
    // The same capsule along x and along z: swap the cases' axes.
    auto along = [&](int axis, const Subject& subject) {
        std::vector<LocalRayCase> turned;
        auto swap = [axis](btVector3 v) {
            std::swap(v[1], v[axis]);
            return v;
        };
        for (LocalRayCase c : cases) {
            c.from = swap(c.from), c.to = swap(c.to), c.normal = swap(c.normal);
            turned.push_back(c);
        }
        Subject same = subject;
        same.make = [axis](btScalar g) { return capsule(axis, 0.45f, 1.2f, g); };
        expectCases(same, turned);
    };
    along(0, all[8]);
    along(2, all[9]);
}

// Random segments through and around every shape: wherever the ray passes clear of the surface (the
// shape a little grown and a little shrunk agree) the answers agree with Bullet's, but for the rare ray
// Bullet's cast reports a hit at a point well off the shape (it gives up short of a face it was about
// to leave). Every hit of ours lies on the surface.
TEST(RayNarrowPhase, RandomRaysAnswerLikeBulletClearOfTheSurface) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    constexpr btScalar band = 0.02f;
    for (const Subject& subject : subjects()) {
        SCOPED_TRACE(subject.name);
        Placed shape(subject.make(0), subject.placement), grown(subject.make(band), subject.placement),
            shrunk(subject.make(-band), subject.placement);
        const btVector3 around = subject.reach * 2.5f + btVector3(0.5, 0.5, 0.5);
        const bool isBox = shape.shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
        int hits = 0, compared = 0, bulletOffTheShape = 0, bulletNormalOff = 0;
        btScalar worstApart = 0, worstNormal = 1, worstOnSurface = 0, worstOwnNormal = 1;
        for (int i = 0; i < 4000; ++i) {
            const btVector3 a(unit(random), unit(random), unit(random)),
                b(unit(random), unit(random), unit(random));
            const btVector3 from = subject.placement * (a * around), to = subject.placement * (b * around);
            const Answer wide = ours(grown.object, from, to), narrow = ours(shrunk.object, from, to);
            const Answer expected = bullets(shape.object, from, to), actual = ours(shape.object, from, to);
            // Grazing, or starting on the surface.
            if (wide.hit != narrow.hit || actual.hit != wide.hit) continue;
            ++compared;
            if (expected.hit && std::abs(outside(*shape.shape, subject.placement,
                                                 from.lerp(to, expected.fraction))) > bulletTolerance) {
                ++bulletOffTheShape; // Bullet's fault: nothing to compare with
                continue;
            }
            ASSERT_EQ(actual.hit, expected.hit) << "ray " << i;
            if (!actual.hit) continue;
            ++hits;
            const btVector3 point = from.lerp(to, actual.fraction);
            worstOnSurface =
                std::max(worstOnSurface, std::abs(outside(*shape.shape, subject.placement, point)));
            worstApart = std::max(worstApart, apartAcrossSurface(expected, actual, from, to));
            EXPECT_GE(actual.fraction, wide.fraction - 1e-6f);
            EXPECT_LE(actual.fraction, narrow.fraction + 1e-6f);
            EXPECT_EQ(actual.child, expected.child);
            // At a box's edge the way out lies between the faces, and Bullet's normal leans between them
            // further in; compare the normals away from the edges.
            const btVector3 local = subject.placement.invXform(point);
            int closeFaces = 0;
            for (int axis = 0; axis < 3; ++axis)
                closeFaces += subject.reach[axis] - std::abs(local[axis]) < 0.05f;
            if (isBox && closeFaces >= 2) continue;
            // Bullet's normal is the last direction its cast advanced along: now and then, on a box's
            // face, a corner's direction instead of the face's.
            if (actual.normal.dot(expected.normal) < 0.95f)
                ++bulletNormalOff;
            else
                worstNormal = std::min(worstNormal, actual.normal.dot(expected.normal));
            // Our normal is the way out of the shape where the ray enters it.
            const btVector3 justOutside = point - (to - from).normalized() * 1e-3f;
            const btScalar here = outside(*shape.shape, subject.placement, justOutside);
            btVector3 slope;
            for (int axis = 0; axis < 3; ++axis) {
                btVector3 step(0, 0, 0);
                step[axis] = 1e-4f;
                slope[axis] = outside(*shape.shape, subject.placement, justOutside + step) - here;
            }
            worstOwnNormal = std::min(worstOwnNormal, actual.normal.dot(slope.normalized()));
        }
        EXPECT_GT(compared, 3600);
        EXPECT_GT(hits, 300);
        EXPECT_LT(bulletOffTheShape, compared / 50);
        EXPECT_LT(worstOnSurface, 1e-4f);
        EXPECT_LT(worstApart, bulletTolerance);
        EXPECT_GT(worstNormal, 0.95f);
        EXPECT_LT(bulletNormalOff, hits / 50);
        EXPECT_GT(worstOwnNormal, 0.999f);
    }
}

TEST(RayNarrowPhase, ShapesOtherThanSphereBoxAndCapsuleAreLeftToBullet) {
    btCylinderShape cylinder({0.5, 1, 0.5});
    btConvexHullShape hull;
    EXPECT_FALSE(PrimitiveRayCast::handles(cylinder));
    EXPECT_FALSE(PrimitiveRayCast::handles(hull));
    EXPECT_FALSE(PrimitiveRayCast::handles(btCompoundShape()));
    EXPECT_TRUE(PrimitiveRayCast::handles(btCapsuleShapeZ(1, 1)));
}

// A compound as our bodies build them: each child at its own transform, primitives and others, with
// and without Bullet's tree over its children. Each ray reports the child Bullet reports.
TEST(RayNarrowPhase, CompoundChildrenAreReportedByIndexAsBulletReportsThem) {
    btBoxShape block({1, 0.5, 0.5});
    btSphereShape ball(0.5);
    btCapsuleShapeZ pole(0.3f, 2);
    btCylinderShape drum({0.5, 0.8f, 0.5});
    const btVector3 points[] = {{-1, -1, -0.5}, {1, -1, -0.5}, {1, 1, -0.5}, {-1, 1, -0.5}, {0, 0, 1}};
    btConvexHullShape hull(&points[0].x(), 5, sizeof(btVector3));
    const std::vector<std::pair<btCollisionShape*, btTransform>> children{
        {&block, placed({0, 1, 0}, 20, {0, 0, 0})}, {&ball, placed({1, 0, 0}, 0, {3, 0, 0})},
        {&pole, placed({1, 0, 0}, 45, {-3, 0, 0})}, {&drum, placed({0, 0, 1}, 10, {0, 3, 0})},
        {&hull, placed({0, 0, 1}, 0, {0, -4, 0})},  {&ball, placed({1, 0, 0}, 0, {0, 0, 4})},
    };
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "with a tree" : "without a tree");
        btCompoundShape compound(tree, static_cast<int>(children.size()));
        for (const auto& [shape, at] : children)
            compound.addChildShape(at, shape);
        btCollisionObject object;
        object.setCollisionShape(&compound);
        object.setWorldTransform(placed({1, 1, 0}, 30, {10, 1, -2}));
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            SCOPED_TRACE(::testing::Message() << "child " << i);
            const btVector3 centre = object.getWorldTransform() * compound.getChildTransform(i).getOrigin();
            for (const btVector3 side : {btVector3(0, 0, -8), btVector3(0, 9, 0.5), btVector3(7, -1, 8)}) {
                const btVector3 from = centre + side, to = centre - side * 0.2f;
                const Answer expected = bullets(object, from, to);
                ASSERT_TRUE(expected.hit);
                expectSame(expected, ours(object, from, to), from, to);
            }
        }
        // The nearest of two children in line, and none past them all.
        const btVector3 start = object.getWorldTransform() * btVector3(6, 0, 0);
        const btVector3 end = object.getWorldTransform() * btVector3(-6, 0, 0);
        const Answer expected = bullets(object, start, end);
        EXPECT_EQ(expected.child, 1);
        expectSame(expected, ours(object, start, end), start, end);
        const btVector3 past = object.getWorldTransform() * btVector3(0, 0, 9);
        const btVector3 away = object.getWorldTransform() * btVector3(0, 0, 14);
        EXPECT_FALSE(bullets(object, past, away).hit);
        EXPECT_FALSE(ours(object, past, away).hit);
    }
}

} // namespace
