// The queries answered through the broadphase's grid against the same queries answered by testing
// every object of the Bullet world in turn, over a scene of scattered colliders of every shape and
// size: big floors, walls across many columns, bodies, triggers, objects on column edges.

#include "BulletReference.h"
#include "PhysicsFixture.h"
#include "platform/physics/ColliderLookup.h"
#include "platform/physics/GridIndexedBroadphase.h"
#include "platform/physics/RayNarrowPhase.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <random>
#include <sstream>

using namespace engine;
using namespace physics_testing;

namespace {

// Taken from the broadphase itself, so positions meant to lie on column edges stay there if the
// size is changed.
constexpr float cell = GridIndexedBroadphase::cellSize;

// Keeps the closest hit of a sweep but leaves out whatever the sphere touches at its start, as
// sphereCast is expected to do.
struct EveryObjectSweep : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Handing back the unchanged fraction leaves the sweep as long as it was, so objects
        // further along can still become the hit.
        if (result.m_hitFraction <= 0.f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Gives each test the same scattered scene and the slow reference answers, which visit the world's
// objects one by one without asking the broadphase to find them.
class QueryGridTest : public PhysicsTest {
protected:
    // The step after loading brings the colliders to their places before a test makes its first
    // query.
    void SetUp() override {
        PhysicsTest::SetUp();
        load(scatteredScene());
        steps(1);
    }

    // Colliders over 400 m by 400 m around the origin, a third of them on the columns' edges.
    static std::string scatteredScene() {
        // A fixed seed repeats the same scene on each run. The distributions may differ between
        // standard libraries, so tests expect minimum numbers of hits and not exact ones.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-200.f, 200.f), height(-5.f, 30.f), size(0.2f, 6.f),
            turn(-180.f, 180.f);
        // Kinds 4 and 5 both fall to the default branch, so about a third of the objects are solid
        // boxes. Layers come out as 0, 4 or 8 once multiplied by 4.
        std::uniform_int_distribution<int> kind(0, 5), layer(0, 2), edge(-12, 12);
        std::ostringstream scene;
        scene << R"({"objects": [
          {"name": "Floor", "position": [0, -6, 0], "scale": [800, 1, 800], "components": [{"type": "BoxCollider"}]},
          {"name": "Wall", "position": [5, 3, 8], "scale": [300, 8, 1], "components": [{"type": "BoxCollider"}]})";
        for (int i = 0; i < 300; ++i) {
            // For these objects x and z are whole multiples of the cell size, where an object's
            // bounds straddle neighbouring columns.
            const bool onEdge = i % 3 == 0;
            const float x = onEdge ? edge(random) * cell : across(random);
            const float z = onEdge ? edge(random) * cell : across(random);
            // Operands of << are evaluated from left to right since C++17, so the random draws
            // inside the chain keep their order.
            scene << ",\n {\"name\": \"o" << i << "\", \"layer\": " << (layer(random) * 4)
                  << ", \"position\": [" << x << ", " << height(random) << ", " << z
                  << "], \"rotation\": [0, " << turn(random) << ", 0], \"components\": [";
            switch (kind(random)) {
            case 0:
                scene << R"({"type": "SphereCollider", "radius": )" << size(random) << "}";
                break;
            case 1:
                scene << R"({"type": "CapsuleCollider", "radius": 0.45, "height": )" << size(random) << "}";
                break;
            case 2:
                scene << R"({"type": "BoxCollider", "isTrigger": true, "size": [)" << size(random) << ", "
                      << size(random) << ", " << size(random) << "]}";
                break;
            case 3:
                // Kinematic bodies do not fall, so they stay where the scene put them however many
                // steps a test runs.
                scene
                    << R"({"type": "RigidBody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.45})";
                break;
            default:
                scene << R"({"type": "BoxCollider", "size": [)" << size(random) << ", " << size(random)
                      << ", " << size(random) << "]}";
            }
            scene << "]}";
        }
        scene << "]}";
        return scene.str();
    }

    btCollisionWorld& bullet() { return physics().bulletWorld(); }

    // The ray's ends as the queries work them out.
    static std::pair<btVector3, btVector3> segment(const Vec3& origin, const Vec3& direction, float reach) {
        // A direction of no length would divide by zero, so callers skip those shorter than 0.001.
        // The order of the operations matters too, because distances are later compared for exact
        // equality.
        const Vec3 end = origin + direction / std::sqrt(glm::dot(direction, direction)) * reach;
        return {btVector3(origin.x, origin.y, origin.z), btVector3(end.x, end.y, end.z)};
    }
    // Casting to a reference throws std::bad_cast if the world runs on another broadphase, so a
    // test cannot go on without the grid it is about.
    GridIndexedBroadphase& grid() { return dynamic_cast<GridIndexedBroadphase&>(*bullet().getBroadphase()); }

    // Visits the objects whose collision filter group shares a bit with the mask. The callback
    // must not add or remove objects, since the loop runs over Bullet's live array.
    template <class Each> void forEachObject(LayerMask mask, Each&& each) {
        btCollisionObjectArray& objects = bullet().getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (static_cast<uint32_t>(objects[i]->getBroadphaseHandle()->m_collisionFilterGroup) & mask.bits)
                each(*objects[i]);
    }

    // Bullet's narrow phase may place a hit outside an object's box on a long ray; the broadphase
    // never offers such an object, so neither does this.
    static const btDbvtVolume& leafOf(const btCollisionObject& o) {
        // Reads the bounds kept in the tree's leaf, which Bullet may have made wider than the
        // object's tight box. The cast relies on the broadphase handing out btDbvtProxy handles.
        return static_cast<const btDbvtProxy*>(o.getBroadphaseHandle())->leaf->volume;
    }
    // Tests a ray against the object's bounds, widened by the extents of a shape carried along it.
    // A plain ray passes zero extents.
    static bool boxMeetsRay(const btCollisionObject& o, const btVector3& from, const btVector3& to,
                            const btVector3& aabbMin, const btVector3& aabbMax) {
        const btDbvtVolume& box = leafOf(o);
        const btVector3 direction = (to - from).normalized();
        btVector3 inverse;
        unsigned int signs[3];
        for (int axis = 0; axis < 3; ++axis) {
            inverse[axis] = direction[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
            signs[axis] = inverse[axis] < 0;
        }
        // Widening the box lets the moving shape be treated as a point: bounds of 4 to 6 and
        // extents of -1 to 1 give 3 to 7.
        const btVector3 bounds[2] = {box.Mins() - aabbMax, box.Maxs() - aabbMin};
        btScalar entry = 1.f;
        // With a unit direction the dot product is the segment's length, so the ray is tested from
        // 0 to that length in world units. entry just receives the result and is not used.
        return btRayAabb2(from, inverse, signs, bounds, entry, 0.f, direction.dot(to - from));
    }

    // What the ray meets first, by testing every object with the queries' own narrow phase (its
    // agreement with Bullet's is RayNarrowPhaseTest's): the collider and how far, or none.
    std::pair<Collider*, float> everyObjectRay(const Vec3& origin, const Vec3& direction, float reach,
                                               LayerMask mask) {
        const auto [from, to] = segment(origin, direction, reach);
        const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
        ClosestRayWithChild ray(from, to); // the closest hit over every object, no broadphase
        forEachObject(mask, [&](btCollisionObject& o) {
            // The result is shared by all the calls, so each nearer hit replaces the one before
            // and the closest is left at the end.
            if (boxMeetsRay(o, from, to, btVector3(0, 0, 0), btVector3(0, 0, 0)))
                RayNarrowPhase::test(start, end, o, ray);
        });
        if (!ray.hasHit()) return {nullptr, 0.f};
        // The child picks the right collider where several share one Bullet object. The fraction
        // runs from 0 to 1 along the segment: 0.25 of a reach of 20 is 5.
        return {colliderOf(ray.m_collisionObject, ray.child), ray.m_closestHitFraction * reach};
    }

    // Places a sphere as a probe that is never added to the world and runs Bullet's contact test
    // between it and the objects the mask lets through.
    bool everyObjectTouches(const Vec3& center, float radius, LayerMask mask) {
        btSphereShape sphere(radius);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(center.x, center.y, center.z)));
        Touching touching;
        btVector3 lo, hi;
        sphere.getAabb(probe.getWorldTransform(), lo, hi);
        forEachObject(mask, [&](btCollisionObject& o) {
            const btDbvtVolume& box = leafOf(o);
            // Once something touches, the remaining objects are passed over. The bounds are
            // compared first, so the contact test runs just for objects whose box meets the
            // sphere's.
            if (!touching.touching && TestAabbAgainstAabb2(box.Mins(), box.Maxs(), lo, hi))
                bullet().contactPairTest(&probe, &o, touching);
        });
        return touching.touching;
    }

    // Gives the distance of the first hit or -1 for none, which callers tell apart by sign. It
    // takes the default layers, so it matches a sphereCast called without a mask.
    float everyObjectSweep(const Vec3& origin, float radius, const Vec3& direction, float reach) {
        const auto [from, to] = segment(origin, direction, reach);
        const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
        btSphereShape sphere(radius);
        EveryObjectSweep sweep(from, to);
        forEachObject(Physics::defaultRaycastLayers(), [&](btCollisionObject& o) {
            // Start and end differ in position alone, as turning a sphere changes nothing.
            btCollisionWorld::objectQuerySingle(&sphere, start, end, &o, o.getCollisionShape(),
                                                o.getWorldTransform(), sweep, 0.f);
        });
        return sweep.hasHit() ? sweep.m_closestHitFraction * reach : -1.f;
    }
    // Random rays of every kind, each against testing every object: how many hit something.
    int raysAgree(std::mt19937& random, int count) {
        // Starts reach to 220, past the 200 where the scattered objects end, so some rays begin
        // outside the crowd.
        std::uniform_real_distribution<float> across(-220.f, 220.f), height(-8.f, 35.f), unit(-1.f, 1.f);
        std::uniform_int_distribution<int> edge(-13, 13), pick(0, 7);
        // Short and long, flat, upright and along the axes; the longest walk the tree instead.
        const float reaches[] = {0.5f, 5.f, 20.f, 64.f, 200.f, 700.f, 3000.f};
        const LayerMask masks[] = {LayerMask::everything(), Physics::defaultRaycastLayers(),
                                   LayerMask::only(4), LayerMask::only(0) | LayerMask::only(8)};
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            // Of the eight values, 0 starts on a column edge, 1 to 3 run along an axis, and the
            // others keep a random direction.
            const int shape = pick(random);
            Vec3 origin{across(random), height(random), across(random)};
            if (shape == 0) origin.x = edge(random) * cell;
            Vec3 direction{unit(random), unit(random) * 0.3f, unit(random)};
            if (shape == 1) direction = {0.f, -1.f, 0.f};
            if (shape == 2) direction = {1.f, 0.f, 0.f};
            if (shape == 3) direction = {0.f, 0.f, -1.f};
            if (glm::length(direction) < 1e-3f) continue;
            // The reach changes with each ray and the mask after every seven, so 28 rays in a row
            // go through all pairs. Ray 9, for instance, takes reach 20 and the second mask.
            const float reach = reaches[i % std::size(reaches)];
            const LayerMask mask = masks[(i / 7) % std::size(masks)];
            SCOPED_TRACE(::testing::Message() << "ray " << i);
            RaycastHit hit;
            const bool found = Physics::raycast(origin, direction, hit, reach, mask);
            const auto [collider, distance] = everyObjectRay(origin, direction, reach, mask);
            EXPECT_EQ(found, collider != nullptr);
            // A disagreement has already been recorded above, and there is no pair of hits left to
            // compare.
            if (!found || !collider) continue;
            ++hits;
            EXPECT_EQ(hit.collider, collider);
            // Compared exactly and not within a tolerance, which works because both sides use the
            // same narrow phase and the same segment.
            EXPECT_EQ(hit.distance, distance);
        }
        // Callers can check this count, since agreeing on nothing but misses would prove little.
        return hits;
    }

    int spheresAgree(std::mt19937& random, int count) {
        std::uniform_real_distribution<float> across(-220.f, 220.f), height(-8.f, 35.f), radius(0.1f, 12.f);
        int touching = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(::testing::Message() << "sphere " << i);
            const Vec3 center{across(random), height(random), across(random)};
            const float r = radius(random);
            const bool expected = everyObjectTouches(center, r, LayerMask::everything());
            // A bool adds 0 or 1, so this counts the spheres that touch something.
            touching += expected;
            EXPECT_EQ(Physics::checkSphere(center, r, LayerMask::everything()), expected);
        }
        return touching;
    }
};

TEST_F(QueryGridTest, RaysFindWhatTestingEveryObjectFinds) {
    std::mt19937 random(5);
    Physics::raycast(Vec3(0.f), {1.f, 0.f, 0.f}); // an endless ray walks the tree
    // Read after the endless ray, so the single filing expected below has to come from the rays
    // that follow.
    const uint64_t filings = grid().filings();
    // Requires more than 400 real hits among the 3000 rays, so the agreement is not just about
    // misses.
    EXPECT_GT(raysAgree(random, 3000), 400);
    EXPECT_EQ(grid().filings(), filings + 1) << "the rays went through the grid, filed once";
}

TEST_F(QueryGridTest, SphereTestsAndSweepsFindWhatTestingEveryObjectFinds) {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> across(-220.f, 220.f), height(-8.f, 35.f), radius(0.1f, 40.f),
        unit(-1.f, 1.f), reach(1.f, 300.f);
    const LayerMask masks[] = {LayerMask::everything(), LayerMask::only(4), LayerMask::only(8),
                               LayerMask::nothing()};
    Physics::checkSphere(Vec3(0.f), 1.f);
    int touching = 0;
    for (int i = 0; i < 1500; ++i) {
        SCOPED_TRACE(::testing::Message() << "sphere " << i);
        const Vec3 center{across(random), height(random), across(random)};
        // Every fifth radius is multiplied by 8 and can reach 320, wider than the whole scattered
        // area is from its middle.
        const float r = i % 5 == 0 ? radius(random) * 8.f : radius(random); // some wider than the grid serves
        const LayerMask mask = masks[i % std::size(masks)];
        const bool expected = everyObjectTouches(center, r, mask);
        touching += expected;
        EXPECT_EQ(Physics::checkSphere(center, r, mask), expected);
        // The list must be empty exactly when the reference finds no touch, so both sphere queries
        // are held to one answer.
        std::vector<Collider*> overlaps = Physics::overlapSphere(center, r, mask);
        EXPECT_EQ(!overlaps.empty(), expected);
        if (i % 3 != 0) continue;
        const Vec3 direction{unit(random), unit(random) * 0.3f, unit(random)};
        if (glm::length(direction) < 1e-3f) continue;
        // The swept sphere has a twentieth of the test radius: up to 2 as a rule, and up to 16 for
        // the widened ones.
        const float sweepRadius = r * 0.05f, length = reach(random);
        RaycastHit hit;
        const float distance = everyObjectSweep(center, sweepRadius, direction, length);
        // Ends the test on a disagreement, because the hit is read next and means something only
        // if both found one.
        ASSERT_EQ(Physics::sphereCast(center, sweepRadius, direction, hit, length), distance >= 0.f);
        if (distance >= 0.f) {
            EXPECT_EQ(hit.distance, distance);
        }
    }
    EXPECT_GT(touching, 300);
}

// A layer held by a few colliders among hundreds (a player among a crowd) is answered from that
// layer's own list: it finds what testing every object finds as its colliders come, move, go and
// come back, between filings and after them.
TEST_F(QueryGridTest, SphereTestsOfAFewCollidersLayerFindWhatTestingEveryObjectFinds) {
    // The scattered scene uses layers 0, 4 and 8, so this one belongs to the three objects made
    // here and to no others.
    constexpr int rare = 20;
    const LayerMask few = LayerMask::only(rare), withCrowd = LayerMask::only(rare) | LayerMask::only(4);
    std::vector<GameObject*> made;
    for (int i = 0; i < 3; ++i) {
        GameObject& o = world.createObject("Rare" + std::to_string(i));
        o.setLayer(rare);
        // Puts the three at x = -40, -3 and 34, inside the area of 60 either way that the spheres
        // below are drawn from.
        o.transform().setPosition({i * 37.f - 40.f, 5.f, i * 23.f - 20.f});
        o.addComponent<SphereCollider>().radius = 1.5f;
        made.push_back(&o);
    }
    std::mt19937 random(31);
    std::uniform_real_distribution<float> across(-60.f, 60.f), height(-2.f, 12.f), radius(0.5f, 30.f);
    // Asks each sphere twice, with the rare layer alone and with a crowded one added, so both ways
    // of answering are compared at the same place.
    const auto agree = [&](int count) {
        int touching = 0;
        for (int i = 0; i < count; ++i) {
            const Vec3 center{across(random), height(random), across(random)};
            const float r = radius(random);
            for (const LayerMask mask : {few, withCrowd}) {
                const bool expected = everyObjectTouches(center, r, mask);
                // Counts touches with the rare layer alone. The crowded mask would reach the
                // minimum without any of the three being found.
                touching += expected && mask.bits == few.bits;
                EXPECT_EQ(Physics::checkSphere(center, r, mask), expected)
                    << "sphere " << i << " of radius " << r << ", mask " << mask.bits;
            }
        }
        return touching;
    };
    steps(1);
    EXPECT_GT(agree(300), 20) << "new colliders, on the list before any filing";
    // One collider moves, one shifts by two and a half columns and one leaves, all before a single
    // step, so the layer's list has to take in the three changes together.
    made[0]->transform().setPosition({10.f, 4.f, 10.f});
    made[1]->transform().setPosition(made[1]->transform().position() + Vec3(cell * 2.5f, 0.f, 0.f));
    made[2]->setActive(false);
    steps(1);
    EXPECT_GT(agree(300), 20) << "moved and switched off";
    made[2]->setActive(true);
    for (int i = 100; i < 200; ++i)
        object("o" + std::to_string(i)).setActive(false); // enough gone to file the grid again
    steps(1);
    // Read after the step but before any query, so the one extra filing is the work of the queries
    // and not of the step.
    const uint64_t filings = grid().filings();
    EXPECT_GT(agree(300), 20) << "back again, and the grid filed";
    EXPECT_EQ(grid().filings(), filings + 1);
}

// The grid follows what changes (objects moved a little or across columns, switched off and on
// again) and answers as testing every object does throughout; it is filed again only once the
// queries' work on the changes it keeps aside outgrows a filing, not for each step or each change.
TEST_F(QueryGridTest, TheGridFollowsChangesWithoutFilingForEach) {
    std::mt19937 random(21);
    // These rays bring about the grid's first filing, so the count taken next is one that idle
    // steps should leave alone.
    raysAgree(random, 10);
    const uint64_t start = grid().filings();
    steps(5);
    raysAgree(random, 10);
    EXPECT_EQ(grid().filings(), start) << "steps that move nothing leave the grid as it was";

    // Six objects creep by a fraction of a metre each frame, and a different one from o10 to o29
    // jumps to another column. That makes 140 moves in all, against the few filings allowed below.
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        for (int i = 0; i < 6; ++i) {
            Transform& t = object("o" + std::to_string(i)).transform();
            t.setPosition(t.position() + Vec3(0.3f, 0.f, -0.2f));
        }
        Transform& far = object("o" + std::to_string(10 + frame)).transform();
        far.setPosition(far.position() + Vec3(cell * 1.5f, 0.f, cell));
        steps(1);
        raysAgree(random, 40);
        spheresAgree(random, 20);
    }
    // A ray after each switch, with no step between, asks the grid while its filed contents are
    // going out of date one object at a time.
    for (int i = 40; i < 50; ++i) {
        object("o" + std::to_string(i)).setActive(false);
        raysAgree(random, 1);
    }
    for (int i = 40; i < 50; ++i)
        object("o" + std::to_string(i)).setActive(true);
    raysAgree(random, 100);
    spheresAgree(random, 50);
    EXPECT_LE(grid().filings(), start + 5) << "sixty queries a step for twenty steps of moves: filed again "
                                              "only as the queries' looks at the moved ones add up";

    // Counted afresh, so the filings caused by the frames above do not enter into the last check.
    const uint64_t beforeRemoving = grid().filings();
    for (int i = 100; i < 200; ++i)
        object("o" + std::to_string(i)).setActive(false);
    raysAgree(random, 200);
    spheresAgree(random, 100);
    // A hundred of the 302 objects are gone, enough to call for one new filing, but the 300
    // queries that follow must not set off another.
    EXPECT_EQ(grid().filings(), beforeRemoving + 1) << "a hundred gone: filed again once";
}

} // namespace
