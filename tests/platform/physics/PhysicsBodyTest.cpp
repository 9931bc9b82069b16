/*
 * Runs small scenes through whole physics steps and checks where rigid bodies end up. A test loads
 * a scene from JSON, edits objects or components through the engine's own interface, calls
 * steps(n), then reads positions, velocities, counts or ray hits by object name. A step is 0.02 s,
 * so step counts double as durations: 50 steps are one second. Checks are exact where physics must
 * leave a value alone, close where plain integration decides it, and looser where a body comes to
 * rest on a contact. Bodies that sleep, change layer, lose their support or gain colliders are
 * covered as well as plain falls.
 */
#include "PhysicsFixture.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace physics_testing;

namespace {

// A 10 x 1 x 10 floor whose top is at y = 0.5 and a ball of radius 0.5 five metres above it.
const char* ballOverFloor = R"({"objects": [
  {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
  {"name": "Ball", "position": [0, 5, 0],
   "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody"}]}
]})";

class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, AFallingBodyLandsOnAStaticBoxAndStopsOnItsTop) {
    load(ballOverFloor);
    // Half a second of free fall drops the ball 9.81 * 0.02² * 25 * 26 / 2 = 1.28 m, to y = 3.72,
    // which is still well clear of the floor.
    steps(25);
    EXPECT_LT(position("Ball").y, 4.f); // falling
    steps(125);
    // At rest the centre sits one radius above the floor's top: 0.5 + 0.5 = 1. The margin leaves
    // room for the contact to settle slightly off the exact surface.
    EXPECT_NEAR(position("Ball").y, 1.f, 0.03f);
    EXPECT_NEAR(position("Ball").x, 0.f, 1e-3f);
    EXPECT_NEAR(glm::length(component<RigidBody>("Ball").velocity()), 0.f, 0.05f);
    EXPECT_EQ(position("Floor"), Vec3(0.f)); // static colliders are never moved by physics
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsBodyTest, WithoutGravityABodyFloats) {
    load(ballOverFloor);
    component<RigidBody>("Ball").setUseGravity(false);
    steps(50);
    // Exact comparison works because without gravity no velocity builds up, so the position is
    // never recalculated to a nearby float.
    EXPECT_EQ(position("Ball"), Vec3(0.f, 5.f, 0.f));
    // Switched back on, gravity pulls again.
    component<RigidBody>("Ball").useGravity = true;
    // Ten steps are enough for a drop of about 0.22 m, and they also show that writing the field
    // directly works as well as the setter used above.
    steps(10);
    EXPECT_LT(position("Ball").y, 5.f);
}

TEST_F(PhysicsBodyTest, FreeFallFollowsGravityStepByStep) {
    load(ballOverFloor);
    steps(10);
    // Semi-implicit Euler: after n steps v = g n dt and y drops by g dt² n (n + 1) / 2.
    const float n = 10.f;
    // With n = 10 the speed is 1.962 m/s and the drop 0.216 m. The continuous formula g t² / 2
    // would give 0.196 m, so a tolerance of 1e-3 tells the two apart. The ball is still in the
    // air, so no contact disturbs the numbers.
    EXPECT_NEAR(component<RigidBody>("Ball").velocity().y, -9.81f * n * step, 1e-3f);
    EXPECT_NEAR(position("Ball").y, 5.f - 9.81f * step * step * n * (n + 1.f) / 2.f, 1e-3f);
}

// One row of the force table. The name becomes part of the generated test name, so it has to be
// unique in the table and made of letters, digits or underscores.
struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 expectedVelocity; // after one step, for (10, 0, 0) on a 2 kg body
};

// Test names and failure messages show the case by its name.
void PrintTo(const ForceCase& c, std::ostream* out) {
    *out << c.name;
}

class PhysicsForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsForceTest, EachModeGivesItsVelocity) {
    const ForceCase& c = GetParam();
    load(ballOverFloor);
    RigidBody& body = component<RigidBody>("Ball");
    // Gravity is off so that the pushed axis is the only one that gains speed and y can be checked
    // against zero.
    body.useGravity = false;
    body.mass = 2.f; // written directly: the next force already uses it
    body.addForce({10.f, 0.f, 0.f}, c.mode);
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 0.f, 1e-6f);
    // A force lasts one step; what it gave stays.
    steps(1);
    // The same value after a second step shows that the force was cleared after the first one: a
    // force that stayed on would give 0.2 instead of 0.1 in the Force case.
    EXPECT_NEAR(body.velocity().x, c.expectedVelocity.x, 1e-4f);
}

// The modes differ in whether mass and step length count. For (10, 0, 0) on 2 kg, Force gives 10 /
// 2 * 0.02 = 0.1 m/s, Acceleration leaves out the mass and gives 0.2, Impulse leaves out the time
// and gives 5, and VelocityChange leaves out both and gives 10.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsForceTest,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, {10.f / 2.f * stepSeconds, 0, 0}},
                      ForceCase{"Acceleration", ForceMode::Acceleration, {10.f * stepSeconds, 0, 0}},
                      ForceCase{"Impulse", ForceMode::Impulse, {10.f / 2.f, 0, 0}},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, {10.f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodyTest, RelativeForcesUseTheObjectsOwnAxesAndVelocityCanBeSet) {
    load(ballOverFloor);
    RigidBody& body = component<RigidBody>("Ball");
    body.setUseGravity(false);
    // The turn comes before the force and no step runs between them, so addRelativeForce has to
    // use the rotation the script has just set.
    object("Ball").transform().setEulerAngles({0.f, 90.f, 0.f}); // forward is now world +x
    body.addRelativeForce({0.f, 0.f, 3.f}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(body.velocity().x, 3.f, 1e-4f);
    EXPECT_NEAR(body.velocity().z, 0.f, 1e-4f);
    // This replaces the 3 m/s along x rather than adding to it.
    body.setVelocity({0.f, 0.f, -2.f});
    steps(5);
    // Until now the ball has moved along x only, so z starts from 0 and five steps at -2 m/s bring
    // it to -0.2.
    EXPECT_NEAR(position("Ball").z, -2.f * 5 * step, 1e-4f);
}

// Two equal boxes get the same angular impulse, so freezeRotation is the one setting that can make
// them differ. They stand five metres apart and never touch.
TEST_F(PhysicsBodyTest, FrozenRotationIgnoresTorque) {
    load(R"({"objects": [
      {"name": "Free", "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false}]},
      {"name": "Frozen", "position": [5, 0, 0],
       "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false, "freezeRotation": true}]}
    ]})");
    for (const char* name : {"Free", "Frozen"})
        component<RigidBody>(name).addTorque({0.f, 2.f, 0.f}, ForceMode::Impulse);
    steps(10);
    EXPECT_GT(glm::length(component<RigidBody>("Free").angularVelocity()), 1.f);
    EXPECT_NE(object("Free").transform().rotation(), identityRotation);
    // Compared exactly: a frozen body must gain no spin at all, not just a small one that damping
    // removes later.
    EXPECT_EQ(component<RigidBody>("Frozen").angularVelocity(), Vec3(0.f));
    EXPECT_EQ(object("Frozen").transform().rotation(), identityRotation);
}

// A kinematic box sweeps along x through a floating ball; `useMovePosition` picks how it is moved.
class PhysicsKinematicTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Runs once with the transform written directly and once with movePosition. Both must put the box
// exactly on its target after the step and still push the ball with the speed of that movement.
TEST_P(PhysicsKinematicTest, AKinematicBodyMovedByScriptPushesOthersAndPhysicsNeverMovesIt) {
    load(R"({"objects": [
      {"name": "Pusher", "position": [-3, 0, 0],
       "components": [{"type": "BoxCollider", "size": [1, 2, 2]}, {"type": "RigidBody", "isKinematic": true}]},
      {"name": "Ball", "components": [{"type": "SphereCollider"}, {"type": "RigidBody", "useGravity": false}]}
    ]})");
    RigidBody& pusher = component<RigidBody>("Pusher");
    // The box covers 0.05 m a step and ends at -3 + 0.05 * 100 = 2, with its front face at x =
    // 2.5.
    for (int i = 1; i <= 100; ++i) {
        const Vec3 target{-3.f + 0.05f * static_cast<float>(i), 0.f, 0.f}; // 2.5 m/s
        if (GetParam())
            pusher.movePosition(target);
        else
            object("Pusher").transform().setPosition(target);
        steps(1);
        // Exactly where the script put it: no gravity, no push back from the ball.
        ASSERT_EQ(position("Pusher"), target) << "step " << i;
    }
    EXPECT_GT(position("Ball").x, 2.4f); // ahead of the pusher's face at x = 2.5 - 0.5
    // Speed as well as position is checked: a ball merely shifted out of the overlap would be in
    // front of the box without having been given the box's motion.
    EXPECT_GT(component<RigidBody>("Ball").velocity().x, 1.f);
    EXPECT_NEAR(position("Ball").y, 0.f, 0.05f);
}

// The parameter is the value of useMovePosition, and the name generator turns it into a readable
// suffix.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsKinematicTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MovePosition" : "Transform"; });

TEST_F(PhysicsBodyTest, ADynamicBodyMovedByScriptTeleportsEvenWhenAsleep) {
    load(ballOverFloor);
    steps(300);
    RigidBody& ball = component<RigidBody>("Ball");
    // Without this check the test could pass with a ball that was still awake, and the wake-up on
    // a move would go untested.
    ASSERT_TRUE(ball.isSleeping());
    object("Ball").transform().setPosition({3.f, 3.f, 0.f});
    // One step from rest falls only 9.81 * 0.02² = 0.004 m, so y must land just under 3. The
    // bounds below catch both a ball that stayed asleep and one that was put back on the floor.
    steps(1);
    // It starts from the new place (its velocity kept, here zero) and falls from there.
    EXPECT_NEAR(position("Ball").x, 3.f, 1e-4f);
    EXPECT_LT(position("Ball").y, 3.f);
    EXPECT_GT(position("Ball").y, 2.9f);
    EXPECT_FALSE(ball.isSleeping());
    // x = 3 is still above the floor, which reaches from -5 to 5, so the ball comes to rest at the
    // same height as before.
    steps(150);
    EXPECT_NEAR(position("Ball").y, 1.f, 0.03f);
}

TEST_F(PhysicsBodyTest, TimeScaleZeroMeansNoStepsAndNothingMoves) {
    load(ballOverFloor);
    steps(5);
    const uint64_t stepsBefore = physics().stepCount();
    const Vec3 before = position("Ball");
    // The time scale is global state. It goes back to 1 before the checks, so a failed one cannot
    // leave time stopped.
    Time::setTimeScale(0.f);
    steps(50);
    Time::setTimeScale(1.f);
    EXPECT_EQ(physics().stepCount(), stepsBefore);
    EXPECT_EQ(position("Ball"), before);
    // Exactly one more step: the frames spent at scale zero are not saved up and caught up later.
    steps(1);
    EXPECT_EQ(physics().stepCount(), stepsBefore + 1);
}

TEST_F(PhysicsBodyTest, AnInactiveBodyStandsStillAndGoesOnWhenActivatedAgain) {
    load(ballOverFloor);
    steps(5);
    object("Ball").setActive(false);
    // Checked without a step in between: deactivating takes the body out of the world at once, and
    // activating below puts it back at once.
    EXPECT_EQ(physics().bodyCount(), 0u);
    const Vec3 before = position("Ball");
    steps(20);
    EXPECT_EQ(position("Ball"), before);
    // After five steps the ball was falling at about 0.98 m/s. That speed is dropped while it is
    // inactive, not resumed.
    object("Ball").setActive(true);
    EXPECT_EQ(physics().bodyCount(), 1u);
    // Switched on again, it starts at rest from where it was.
    EXPECT_EQ(component<RigidBody>("Ball").velocity(), Vec3(0.f));
    steps(5);
    EXPECT_LT(position("Ball").y, before.y);
}

TEST_F(PhysicsBodyTest, ABodyMadeOfChildCollidersFallsAsOneAndRaysReportTheChild) {
    // A dumbbell: two balls one metre either side of the body's origin.
    load(R"({"objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Dumbbell", "position": [0, 4, 0], "components": [{"type": "RigidBody"}],
       "children": [
         {"name": "Left", "position": [-1, 0, 0], "components": [{"type": "SphereCollider"}]},
         {"name": "Right", "position": [1, 0, 0], "components": [{"type": "SphereCollider"}]}
       ]}
    ]})");
    steps(150);
    EXPECT_NEAR(position("Dumbbell").y, 1.f, 0.05f);
    // The children have no bodies of their own, so they can only follow their parent. Staying at
    // -1 and 1 also shows that the dumbbell landed level and did not turn.
    EXPECT_NEAR(position("Left").x, -1.f, 0.05f);
    EXPECT_NEAR(position("Right").x, 1.f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({1.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, hit));
    // The hit names the child that owns the collider, while rigidBody names the parent's body that
    // carries it.
    EXPECT_EQ(hit.gameObject, &object("Right"));
    EXPECT_EQ(hit.collider, object("Right").getComponent<Collider>());
    EXPECT_EQ(hit.rigidBody, &component<RigidBody>("Dumbbell"));
    // The top of the right ball is one default radius above its centre: 1 + 0.5.
    EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);
}

TEST_F(PhysicsBodyTest, ADestroyedBodyLeavesTheWorld) {
    load(ballOverFloor);
    steps(2);
    EXPECT_EQ(physics().bodyCount(), 1u);
    EXPECT_EQ(physics().colliderCount(), 2u);
    world.destroy(object("Ball"));
    // Destruction waits for the end of the frame, so the counts are read after a step.
    steps(1);
    EXPECT_EQ(physics().bodyCount(), 0u);
    EXPECT_EQ(physics().colliderCount(), 1u);
    // The ray is 8 m long and ends at y = 2, above the floor's top at 0.5, so it could only meet a
    // ball left behind near y = 5.
    EXPECT_FALSE(Physics::raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 8.f));
    steps(5);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsBodyTest, ACollidersRigidBodyAddedOrRemovedLaterTakesItAlongOrLeavesItStatic) {
    load(R"({"objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}]}
    ]})");
    steps(10);
    EXPECT_EQ(position("Crate").y, 3.f); // static without a body
    // Adding the body at run time has to take over a collider that is already in the world as a
    // static one.
    RigidBody& body = object("Crate").addComponent<RigidBody>();
    steps(100);
    EXPECT_NEAR(position("Crate").y, 1.f, 0.03f);
    object("Crate").transform().setPosition({0.f, 3.f, 0.f});
    // The crate is moved and its body switched off with no step between, so it never falls from
    // the new place and y can be compared exactly.
    body.setEnabled(false);
    steps(10);
    EXPECT_EQ(position("Crate").y, 3.f); // static again, and still solid
    // The crate's top is at 3.5, 6.5 m below the start of the ray. With a length of 6.6 the ray
    // reaches the crate but not the floor, 9.5 m down.
    EXPECT_TRUE(Physics::raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 6.6f));
}

TEST_F(PhysicsBodyTest, MovingAnAncestorUnderABodyMakesItsCollidersPartOfTheBody) {
    load(R"({"objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Cart", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]},
      {"name": "Holder", "position": [2, 3, 0], "children": [{"name": "Lid", "components": [{"type": "SphereCollider"}]}]}
    ]})");
    // This step puts the lid into the world as a static collider first, so the new parent has to
    // move it over to the cart's body.
    steps(1);
    // The holder keeps its place in the world, about two metres beside the cart. The lid's ball
    // then hangs level with the box, both reaching 0.5 m below their centres, and both end at y =
    // 1.
    object("Holder").setParent(&object("Cart"));
    steps(150);
    EXPECT_NEAR(position("Cart").y, 1.f, 0.05f);
    EXPECT_NEAR(position("Lid").y, 1.f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({2.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, hit));
    EXPECT_EQ(hit.gameObject, &object("Lid"));
    EXPECT_EQ(hit.rigidBody, &component<RigidBody>("Cart"));
}

TEST_F(PhysicsBodyTest, LayersThatDoNotCollidePassThroughEachOther) {
    load(R"({"objects": [
      {"name": "Floor", "layer": 11, "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
      {"name": "Ball", "layer": 9, "position": [0, 3, 0],
       "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]}
    ]})");
    // The pair is named here and numbered further down; it is the scene's layers 9 and 11 both
    // times.
    Physics::setLayerCollision(Physics::layerFromName("Enemy"), Physics::layerFromName("Building"), false);
    // Two seconds of unhindered fall cover almost 20 m, so a ball that passed through is far below
    // -5.
    steps(100);
    EXPECT_LT(position("Ball").y, -5.f);
    // The matrix is read again when it changes, and so is an object's layer.
    object("Ball").transform().setPosition({0.f, 3.f, 0.f});
    // Moving a body keeps its velocity, by now close to 20 m/s downwards, so it is cleared to make
    // this a fresh fall from rest.
    component<RigidBody>("Ball").setVelocity(Vec3(0.f));
    Physics::setLayerCollision(9, 11, true);
    steps(100);
    EXPECT_NEAR(position("Ball").y, 1.f, 0.03f);
    // Switching off 9 and 10 changes nothing while the floor is on layer 11. The ball loses its
    // support only when the floor changes layer on the next line.
    Physics::setLayerCollision(9, 10, false);
    object("Floor").setLayer(10);
    steps(100);
    EXPECT_LT(position("Ball").y, -5.f);
}

// The values index removalNames below, so both must keep the same order and length.
enum class Removal { DeactivateObject, DisableCollider, ChangeLayer };
const char* const removalNames[] = {"DeactivateObject", "DisableCollider", "ChangeLayer"};

// Test names and failure messages show the case by its name.
void PrintTo(Removal c, std::ostream* out) {
    *out << removalNames[static_cast<int>(c)];
}

class PhysicsRemovalTest : public PhysicsTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(PhysicsRemovalTest, ABodyAsleepOnAColliderThatGoesAwayFalls) {
    load(ballOverFloor);
    steps(300);
    ASSERT_TRUE(component<RigidBody>("Ball").isSleeping());
    // Each case takes the support away without touching the ball. A sleeping body is not moved by
    // the simulation, so it would hang in the air unless the change wakes it.
    switch (GetParam()) {
    case Removal::DeactivateObject:
        object("Floor").setActive(false);
        break;
    case Removal::DisableCollider:
        component<BoxCollider>("Floor").setEnabled(false);
        break;
    case Removal::ChangeLayer:
        // The ball is on the default layer 0. The pair is switched off first, so that moving the
        // floor to 9 is what ends the contact.
        Physics::setLayerCollision(0, 9, false);
        object("Floor").setLayer(9);
        break;
    }
    // One second of free fall is about 5 m, enough to carry the ball from y = 1 to well below the
    // floor.
    steps(50);
    EXPECT_LT(position("Ball").y, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsRemovalTest,
                         ::testing::Values(Removal::DeactivateObject, Removal::DisableCollider,
                                           Removal::ChangeLayer),
                         [](const auto& info) {
                             return std::string(removalNames[static_cast<int>(info.param)]);
                         });

TEST_F(PhysicsBodyTest, AMeshColliderHoldsUpABody) {
    load(R"({"objects": [
      {"name": "Ground", "scale": [2, 1, 2], "components": [{"type": "MeshCollider", "primitive": "plane"}]},
      {"name": "Ramp", "position": [30, 0, 0], "components": [{"type": "MeshCollider",
        "vertices": [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]], "triangles": [0, 2, 1, 0, 3, 2]}]},
      {"name": "Ball", "position": [8, 3, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]}
    ]})");
    steps(150);
    // The plane is 10 x 10 scaled by 2: x = 8 is on it.
    EXPECT_NEAR(position("Ball").y, 0.5f, 0.06f);
    RaycastHit hit;
    // The ramp is a flat square of two triangles at y = 0. The ray comes down at local (0.5, 0.5),
    // on the diagonal they share, and must still find a hit there. The winding 0, 2, 1 makes the
    // surface face up, towards the ray.
    ASSERT_TRUE(Physics::raycast({30.5f, 5.f, 0.5f}, {0.f, -1.f, 0.f}, hit));
    EXPECT_EQ(hit.gameObject, &object("Ramp"));
    EXPECT_NEAR(hit.distance, 5.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    EXPECT_TRUE(log.errors().empty());
}

// A body of several parts with a mesh among its children (a mesh stands on its own rather than join
// the body's shape): a ray names the collider it hit, whichever of the mesh's triangles it met.
TEST_F(PhysicsBodyTest, ARayNamesTheMeshPartOfABodyItHits) {
    load(R"({"objects": [
      {"name": "Cart", "position": [0, 1, 0], "components": [{"type": "RigidBody", "isKinematic": true},
        {"type": "BoxCollider", "size": [1, 1, 1]}],
       "children": [
        {"name": "Deck", "position": [5, 0, 0], "components": [{"type": "MeshCollider",
          "vertices": [[-2, 0, -2], [2, 0, -2], [2, 0, 2], [-2, 0, 2], [-2, 0, 4], [2, 0, 4]],
          "triangles": [0, 2, 1, 0, 3, 2, 3, 5, 2, 3, 4, 5]}]},
        {"name": "Post", "position": [-4, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]}]}
    ]})");
    steps(2);
    struct Case {
        Vec3 from;
        const char* part;
    };
    // Over the deck's triangles 0 to 3, the box and the post.
    const Case cases[] = {{{6.f, 5.f, -1.f}, "Deck"},  {{4.f, 5.f, 1.f}, "Deck"}, {{5.5f, 5.f, 3.f}, "Deck"},
                          {{4.5f, 5.f, 3.5f}, "Deck"}, {{0.f, 5.f, 0.f}, "Cart"}, {{-4.f, 5.f, 0.f}, "Post"}};
    // Bullet reports a mesh's triangle and a compound's child through the same index field. The
    // deck therefore has four triangles, each hit once: a triangle number taken for a part number
    // could name the box or the post instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(c.from, {0.f, -1.f, 0.f}, hit, 10.f));
        EXPECT_EQ(hit.gameObject, &object(c.part));
    }
}

TEST_F(PhysicsBodyTest, ABadMeshIsReportedAndLeftOut) {
    load(R"({"objects": [
      {"name": "Broken", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0]], "triangles": [0, 1, 2]}]}
    ]})");
    steps(1);
    // The mesh has one vertex, so indices 1 and 2 point past its end. ASSERT is needed because the
    // next line reads the first entry.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("out of range"), std::string::npos);
    EXPECT_FALSE(Physics::raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}));
}

} // namespace
