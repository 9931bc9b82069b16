/*
 * Pins down the transform's conventions and its kept world poses. The first tests fix the meaning
 * of Euler angles, parent and child poses, moving, turning and lookAt with values worked out by
 * hand. The later ones are about caching: a world pose that was read is kept until something at or
 * above the transform changes, so they alternate reads and changes, and the place of a read
 * matters even where its result is dropped. Watchers hang on the same state, as they are told when
 * a pose that was read becomes outdated.
 */
#include "platform/core/TransformWatcher.h"
#include "platform/core/World.h"
#include "support/VectorExpect.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace engine;
using testing_support::expectNear;

namespace {

TEST(TransformTest, EulerAnglesFollowTheLeftHandedYUpConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},  // yaw right turns forward to +x
        {{90, 0, 0}, {0, -1, 0}}, // positive pitch looks down
        {{0, 0, 90}, {0, 0, 1}},  // roll keeps forward
        {{30, 45, 0}, {0.6124f, -0.5f, 0.6124f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        // For pitch 30 and yaw 45 the forward is (sin 45 · cos 30, -sin 30, cos 45 · cos 30), or
        // (0.6124, -0.5, 0.6124).
        expectNear(quatFromEuler(c.euler) * axes::forward, c.forward);
    }
    // Roll about z turns the right axis to up, as z is applied first.
    expectNear(quatFromEuler({0, 0, 90}) * axes::right, {0, 1, 0});
}

TEST(TransformTest, EulerAnglesRoundTripIntoZeroTo360) {
    const Vec3 angles[] = {{10, 20, 30}, {-10, 200, 359}, {80, 10, 5}, {0, -90, 0}};
    for (const Vec3& a : angles) {
        const Vec3 back = eulerFromQuat(quatFromEuler(a));
        const Quat again = quatFromEuler(back);
        // The rotations are compared, not the angles, as different angles can mean the same turn.
        // The absolute value is needed because a quaternion and its negative are one rotation,
        // with a dot product of -1.
        EXPECT_NEAR(std::abs(glm::dot(again, quatFromEuler(a))), 1.f, 1e-4f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
    }
    expectNear(eulerFromQuat(quatFromEuler({0, -90, 0})), {0, 270, 0});
}

TEST(TransformTest, ChildrenFollowTheirParentsPoseAndKeepWorldPoseWhenMoved) {
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& child = world.createObject("child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    // Scale comes first, then rotation, then the parent's position: (0, 0, 1) becomes (0, 0, 2),
    // yaw 90 turns it to (2, 0, 0), and adding (10, 0, 0) gives 12.
    child.transform().setLocalPosition({0, 0, 1});
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});

    child.transform().setPosition({0, 5, 0});
    expectNear(child.transform().position(), {0, 5, 0});
    // Without a second argument setParent keeps the world pose, so the yaw that came from the
    // parent becomes the child's own.
    child.setParent(nullptr);
    expectNear(child.transform().position(), {0, 5, 0});
    expectNear(child.transform().eulerAngles(), {0, 90, 0});
}

TEST(TransformTest, MoveTurnAndLookAt) {
    World world;
    Transform& t = world.createObject("mover").transform();
    t.setEulerAngles({0, 90, 0});
    t.translate({0, 0, 2}); // own forward is +x
    expectNear(t.position(), {2, 0, 0});
    t.translate({0, 0, 2}, Space::World);
    expectNear(t.position(), {2, 0, 2});
    t.rotate({0, 90, 0});
    expectNear(t.forward(), {0, 0, -1});
    // Straight up from (2, 0, 2), where the forward is parallel to the world's up and leaves the
    // roll open. Only forward is checked here; the level look that follows must bring up back to
    // +y.
    t.lookAt(Vec3{2, 10, 2});
    expectNear(t.forward(), {0, 1, 0});
    t.lookAt(Vec3{-8, 0, 2});
    expectNear(t.forward(), {-1, 0, 0});
    expectNear(t.up(), {0, 1, 0});
}

// Counts what it is told, per transform.
struct MoveCounter : TransformWatcher {
    std::map<const Transform*, int> told;
    void transformMoved(Transform& t) override { ++told[&t]; }
};

TEST(TransformTest, KeptWorldPosesFollowEveryChangeAboveThem) {
    World world;
    GameObject& root = world.createObject("root");
    GameObject& middle = world.createObject("middle", &root);
    GameObject& leaf = world.createObject("leaf", &middle);
    middle.transform().setLocalPosition({0, 0, 1});
    leaf.transform().setLocalPosition({0, 0, 1});
    expectNear(leaf.transform().position(), {0, 0, 2});

    // Each kind of change above a pose that was read shows in the next read.
    root.transform().setLocalPosition({5, 0, 0});
    expectNear(leaf.transform().position(), {5, 0, 2});
    root.transform().setLocalEulerAngles({0, 90, 0});
    expectNear(leaf.transform().position(), {7, 0, 0});
    // The scale stretches the leaf's offset but not the middle's own: 5 + 1 + 3 = 9.
    middle.transform().setLocalScale({3, 3, 3});
    expectNear(leaf.transform().position(), {9, 0, 0});
    expectNear(leaf.transform().lossyScale(), {3, 3, 3});
    GameObject& other = world.createObject("other");
    other.transform().setPosition({0, 10, 0});
    // With false the local values stay and the world pose changes. The root's yaw is gone, so from
    // (0, 10, 0) the middle adds 1 along z and the leaf its scaled 3.
    middle.setParent(&other, false);
    expectNear(leaf.transform().position(), {0, 10, 4});
    leaf.setParent(nullptr, false);
    expectNear(leaf.transform().position(), {0, 0, 1});
}

// A read after changes to a transform's own values, in any order and with no read between them,
// gives exactly the pose that making every world value afresh gives.
TEST(TransformTest, ChangesBetweenReadsGiveThePoseOfAFullRemake) {
    using Change = std::function<void(GameObject&)>;
    const Change move = [](GameObject& o) { o.transform().setPosition({4, 5, 6}); };
    const Change turn = [](GameObject& o) { o.transform().setRotation(quatFromEuler({5, 70, 15})); };
    const Change spin = [](GameObject& o) { o.transform().rotate(axes::up, 33.f); };
    const Change grow = [](GameObject& o) { o.transform().setLocalScale({1, 3, 0.5f}); };
    const Change moveAbove = [](GameObject& o) { o.parent()->transform().setLocalPosition({-2, 0, 7}); };
    const Change turnAbove = [](GameObject& o) { o.parent()->transform().setLocalEulerAngles({0, 0, 40}); };
    const std::vector<std::pair<const char*, std::vector<Change>>> cases = {
        {"move", {move}},
        {"turn", {turn}},
        {"grow", {grow}},
        {"move, turn", {move, turn}},
        {"turn, move", {turn, move}},
        {"spin, grow, move", {spin, grow, move}},
        {"move, then the parent moves", {move, moveAbove}},
        {"the parent turns, then a turn", {turnAbove, spin}},
    };
    for (const auto& [name, changes] : cases) {
        SCOPED_TRACE(name);
        World world;
        GameObject& parent = world.createObject("parent");
        parent.transform().setLocalPosition({1, 2, 3});
        parent.transform().setLocalEulerAngles({10, 20, 30});
        parent.transform().setLocalScale({2, 2, 2});
        GameObject& object = world.createObject("object", &parent);
        GameObject& below = world.createObject("below", &object);
        below.transform().setLocalPosition({0, 1, 1});
        // The result is not needed. The read gives this object and those above it a kept pose, so
        // that the changes below have something to outdate.
        below.transform().position();
        for (const Change& change : changes)
            change(object);
        for (GameObject* o : {&object, &below}) {
            // These first reads may build on values that are still kept. Marking the parent as
            // moved then has them made again from the top, and the two must agree exactly, not
            // just nearly.
            Transform& t = o->transform();
            const Vec3 position = t.position();
            const Quat rotation = t.rotation();
            const Vec3 scale = t.lossyScale();
            parent.transform().markMoved();
            EXPECT_EQ(t.position(), position) << o->name();
            EXPECT_EQ(t.rotation(), rotation) << o->name();
            EXPECT_EQ(t.lossyScale(), scale) << o->name();
        }
    }
}

TEST(TransformTest, AWatcherHearsOncePerChangeBetweenReads) {
    World world;
    MoveCounter counter;
    GameObject& parent = world.createObject("parent");
    GameObject& child = world.createObject("child", &parent);
    child.transform().setWatcher(&counter);
    // A watcher is told only when a pose that was read becomes outdated, so without this read the
    // first change would go unheard.
    child.transform().position();

    parent.transform().setLocalPosition({1, 0, 0});
    parent.transform().setLocalPosition({2, 0, 0}); // not read in between: nothing new to tell
    EXPECT_EQ(counter.told[&child.transform()], 1);
    expectNear(child.transform().position(), {2, 0, 0});
    parent.transform().setLocalEulerAngles({0, 45, 0});
    EXPECT_EQ(counter.told[&child.transform()], 2);
    // Reading only the parent still leaves the child's news pending, so it is not told again.
    parent.transform().position();
    parent.transform().setLocalPosition({3, 0, 0});
    EXPECT_EQ(counter.told[&child.transform()], 2);
    child.transform().position();
    // The world pose stays the same here, yet the watcher is told: a change of parent counts as a
    // move.
    child.setParent(nullptr);
    EXPECT_EQ(counter.told[&child.transform()], 3);
    // The counter is declared after the world and so is destroyed before it. Taking it off keeps
    // the child from holding a pointer to a watcher that is gone.
    child.transform().setWatcher(nullptr);
}

TEST(TransformTest, ADeepChainKeepsItsPoses) {
    // Deep enough that a read walking up the whole chain each time would take minutes under the sanitizers.
    World world;
    GameObject* parent = nullptr;
    std::vector<GameObject*> chain;
    for (int i = 0; i < 2000; ++i) {
        chain.push_back(&world.createObject("link", parent));
        chain.back()->transform().setLocalPosition({0, 1, 0});
        parent = chain.back();
    }
    // From the top down, so each link finds its parent's pose already kept and adds only its own
    // step.
    for (GameObject* link : chain)
        link->transform().position();
    expectNear(chain.back()->transform().position(), {0, 2000, 0});
    // The first link goes from 1 to -1999 and the other 1999 links add 1 each, so the last one
    // ends at 0. This one change has to outdate the whole chain below it.
    chain.front()->transform().setLocalPosition({0, -1999, 0});
    expectNear(chain.back()->transform().position(), {0, 0, 0});
}

TEST(TransformTest, ObjectsCannotBecomeTheirOwnAncestor) {
    World world;
    LogCapture log;
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b", &a);
    // Would close a loop, in which a walk up the parents never ends. The call is refused with one
    // error and leaves both parents as they were, so paths and lookups still work.
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(world.find("a/b"), &b);
    EXPECT_EQ(b.path(), "a/b");
}

} // namespace
