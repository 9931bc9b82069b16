#include "platform/core/World.h"
#include "support/VectorExpect.h"

#include <gtest/gtest.h>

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
    child.transform().setLocalPosition({0, 0, 1});
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});

    child.transform().setPosition({0, 5, 0});
    expectNear(child.transform().position(), {0, 5, 0});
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
    t.lookAt(Vec3{2, 10, 2});
    expectNear(t.forward(), {0, 1, 0});
    t.lookAt(Vec3{-8, 0, 2});
    expectNear(t.forward(), {-1, 0, 0});
    expectNear(t.up(), {0, 1, 0});
}

TEST(TransformTest, ObjectsCannotBecomeTheirOwnAncestor) {
    World world;
    LogCapture log;
    GameObject& a = world.createObject("a");
    GameObject& b = world.createObject("b", &a);
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(world.find("a/b"), &b);
    EXPECT_EQ(b.path(), "a/b");
}

} // namespace
