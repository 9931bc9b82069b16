/*
 * Checks what rays, sphere casts, overlap tests and sphere checks answer over small scenes whose
 * distances can be worked out by hand. A test loads JSON objects through the fixture, queries the
 * static Physics interface and compares the hit object, distance or set of names. Tests that
 * change the scene run a step or a sync before they expect new transforms to show, while switching
 * a collider off or on must show without one. Tables of cases cover ray limits and masks, shape
 * sizes and the ways of switching off. The last tests deal with the layer table, which is shared
 * by the whole process, and with masks read from scene data.
 */
#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/scene/SceneError.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace physics_testing;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Three unit boxes on the z axis: Near (IgnoreRays) at 5, Middle (a trigger, Enemy) at 10, Far at 15.
const char* rowOfBoxes = R"({"objects": [
  {"name": "Near", "layer": 2, "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
  {"name": "Middle", "layer": 9, "position": [0, 0, 10], "components": [{"type": "BoxCollider", "isTrigger": true}]},
  {"name": "Far", "position": [0, 0, 15], "components": [{"type": "BoxCollider"}]}
]})";

// Turns query results into object names, so expectations can be plain strings and a failure prints
// which object was met instead of a pointer.
class PhysicsQueryTest : public PhysicsTest {
protected:
    // The hit is read only after raycast returned true. A miss gives the word "none", so no object
    // in these scenes may carry that name.
    std::string firstHit(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask) {
        RaycastHit hit;
        if (!Physics::raycast(origin, direction, maxDistance, mask, &hit)) return "none";
        return hit.gameObject->name();
    }
    // Adds one entry for each collider and does not merge repeats. With UnorderedElementsAre, a
    // collider reported twice therefore fails the test.
    static std::vector<std::string> names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> result;
        for (Collider* c : colliders)
            result.push_back(c->gameObject().name());
        return result;
    }
};

// Uses one hit structure for two opposite rays, so the second call has to overwrite what the first
// one left there.
TEST_F(PhysicsQueryTest, ARayReportsTheClosestHitWithPointNormalAndDistance) {
    load(rowOfBoxes);
    RaycastHit hit;
    // The direction need not be normalised.
    ASSERT_TRUE(
        Physics::raycast(Vec3(0.f), {0.f, 0.f, 7.f}, Physics::unlimited, LayerMask::everything(), &hit));
    // Compares addresses, so it must be the very object of the scene and not merely one of the
    // same name.
    EXPECT_EQ(hit.gameObject, &object("Near"));
    EXPECT_EQ(hit.collider, object("Near").getComponent<Collider>());
    // Near has a collider but no RigidBody component, and a hit on such an object carries a null
    // body.
    EXPECT_EQ(hit.rigidBody, nullptr);
    // The unit box centred at 5 has its front face at 5 - 0.5 = 4.5. Were the distance counted in
    // lengths of the given direction, 7 long, it would come out near 0.64.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    // The normal points out of the face that was hit, back towards the ray's origin, so its sign
    // is opposite to the direction's.
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    // From the far end the order turns round.
    ASSERT_TRUE(Physics::raycast({0.f, 0.f, 30.f}, {0.f, 0.f, -1.f}, hit));
    EXPECT_EQ(hit.gameObject, &object("Far"));
    // Far's back face lies at 15 + 0.5 = 15.5, and 30 - 15.5 = 14.5.
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1.f, 1e-4f);
}

// One ray from the world's origin into the row of boxes, with the name firstHit should give for
// it.
struct RayCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    float maxDistance;
    LayerMask mask;
    Vec3 direction;
    // An object's name, or "none" where the ray should miss.
    const char* expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RayCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds a table parameter to the ordinary fixture, so the cases can use load and firstHit
// unchanged.
class PhysicsRayTest : public PhysicsQueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRayTest, RaysHonourDistanceLayersAndHitTriggers) {
    load(rowOfBoxes);
    const RayCase& c = GetParam();
    // firstHit returns a std::string, so this compares the text and not the two pointers.
    EXPECT_EQ(firstHit(Vec3(0.f), c.direction, c.maxDistance, c.mask), c.expected);
}

// Near's face is at 4.5, which the limits 4.4 and 4.6 bracket. Far names no layer in its JSON and
// is found with layer 0 alone, while Middle sits on 9, the Enemy layer. A direction of zero length
// has to be answered as a miss, though it cannot be normalised.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRayTest,
    ::testing::Values(
        // IgnoreRays is left out of the default layers; the trigger behind it is hit.
        RayCase{"DefaultLayersSkipIgnoreRaysAndHitTriggers",
                Physics::unlimited,
                Physics::defaultRaycastLayers(),
                {0, 0, 1},
                "Middle"},
        RayCase{"EverythingHitsTheNearest", Physics::unlimited, LayerMask::everything(), {0, 0, 1}, "Near"},
        RayCase{"OnlyDefault", Physics::unlimited, LayerMask::only(0), {0, 0, 1}, "Far"},
        RayCase{
            "NamedLayers", Physics::unlimited, LayerMask::named({"Enemy", "Player"}), {0, 0, 1}, "Middle"},
        RayCase{"NoLayers", Physics::unlimited, LayerMask::nothing(), {0, 0, 1}, "none"},
        RayCase{"TooShort", 4.4f, LayerMask::everything(), {0, 0, 1}, "none"},
        RayCase{"JustLongEnough", 4.6f, LayerMask::everything(), {0, 0, 1}, "Near"},
        RayCase{"ZeroDirection", Physics::unlimited, LayerMask::everything(), {0, 0, 0}, "none"},
        RayCase{"Elsewhere", Physics::unlimited, LayerMask::everything(), {0, 1, 0}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// One shape and one ray whose distance to the surface follows from size, scale, centre and
// rotation.
struct ShapeCase {
    const char* name;
    // The object to be hit may also be nested in a parent, as long as the one carrying the
    // collider is called "Shape".
    const char* object; // JSON of one object named "Shape"
    Vec3 origin;
    Vec3 direction;
    // Measured from origin to the shape's surface, not to its centre.
    float distance;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class PhysicsShapeTest : public PhysicsQueryTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PhysicsShapeTest, ShapesHaveTheirSizeScaleAndCentre) {
    load(std::string(R"({"objects": [)") + GetParam().object + "]}");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(GetParam().origin, GetParam().direction, hit));
    EXPECT_EQ(hit.gameObject, &object("Shape"));
    EXPECT_NEAR(hit.distance, GetParam().distance, 0.01f);
}

// ScaledBox is 2 * 2 = 4 wide, so its face is at -2 and 8 from the start. ScaledSphere has radius
// 0.5 * 3 = 1.5, giving 8.5. SphereWithCentre scales its centre to 2 and its radius to 1, so the
// surface is at 3 and 7 from x = 10. A capsule's height includes its caps: height 4 ends at 2,
// giving 8. ChildOfScaledParent sits at 3 with half size 1.5, so its face is at 1.5 and 11.5 away.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsShapeTest,
    ::testing::Values(
        ShapeCase{"ScaledBox",
                  R"({"name": "Shape", "scale": [2, 1, 1], "components": [{"type": "BoxCollider",
                  "size": [2, 2, 2]}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  8.f},
        ShapeCase{"RotatedBox",
                  R"({"name": "Shape", "rotation": [0, 90, 0], "components": [{"type": "BoxCollider",
                  "size": [1, 1, 4]}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  8.f},
        // A sphere takes the largest axis of the scale.
        ShapeCase{"ScaledSphere",
                  R"({"name": "Shape", "scale": [1, 3, 1], "components": [{"type": "SphereCollider"}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  8.5f},
        ShapeCase{"SphereWithCentre",
                  R"({"name": "Shape", "scale": [2, 2, 2], "components": [{"type":
                  "SphereCollider", "center": [1, 0, 0]}]})",
                  {10, 0, 0},
                  {-1, 0, 0},
                  7.f},
        ShapeCase{"UprightCapsule",
                  R"({"name": "Shape", "components": [{"type": "CapsuleCollider", "height": 4}]})",
                  {0, 10, 0},
                  {0, -1, 0},
                  8.f},
        ShapeCase{"CapsuleAlongX",
                  R"({"name": "Shape", "components": [{"type": "CapsuleCollider", "height": 4,
                  "direction": 0}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  8.f},
        ShapeCase{"CapsuleSide",
                  R"({"name": "Shape", "components": [{"type": "CapsuleCollider", "height": 4,
                  "radius": 1}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  9.f},
        ShapeCase{"ChildOfScaledParent",
                  R"({"name": "Parent", "scale": [3, 3, 3], "children": [{"name": "Shape",
                  "position": [1, 0, 0], "components": [{"type": "BoxCollider"}]}]})",
                  {-10, 0, 0},
                  {1, 0, 0},
                  11.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes the radius, scale, centre and position in two rounds, with a step after each before the
// distance is asked again.
TEST_F(PhysicsQueryTest, ShapeFieldsWrittenAtRunTimeTakeEffectAtTheNextStep) {
    load(R"({"objects": [{"name": "Shape", "components": [{"type": "SphereCollider"}]}]})");
    auto distance = [&] {
        RaycastHit hit;
        // A miss comes back as -1, which no real hit can give, so it cannot pass for one of the
        // expected distances.
        return Physics::raycast({-10.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, hit) ? hit.distance : -1.f;
    };
    EXPECT_NEAR(distance(), 9.5f, 1e-3f);
    component<SphereCollider>("Shape").radius = 2.f;
    object("Shape").transform().setLocalScale(Vec3(2.f));
    // The collider's field and the transform are written separately, and this one step has to
    // bring both into the shape being queried.
    steps(1);
    // Radius 2 times scale 2 makes 4, and 10 - 4 = 6.
    EXPECT_NEAR(distance(), 6.f, 1e-3f);
    component<SphereCollider>("Shape").center = {-1.f, 0.f, 0.f};
    object("Shape").transform().setPosition({1.f, 0.f, 0.f});
    steps(1);
    // The centre is scaled as well: 1 + 2 * -1 puts the sphere at -1. With radius 4 its surface is
    // at -5, which is 5 from the start. An ignored centre would give 7.
    EXPECT_NEAR(distance(), 5.f, 1e-3f);
}

// Pins both sides of the rule: a moved transform stays unseen by queries until the world is
// synchronised, and syncTransforms does that without a step.
TEST_F(PhysicsQueryTest, QueriesSeeScriptMovesAfterAStepOrASync) {
    load(rowOfBoxes);
    steps(1);
    object("Near").transform().setPosition({0.f, 0.f, 3.f});
    // Near already stands at 3, yet the ray still meets it at the old 5 - 0.5 = 4.5.
    EXPECT_NEAR(
        [&] {
            RaycastHit hit;
            Physics::raycast(Vec3(0.f), {0.f, 0.f, 1.f}, hit, Physics::unlimited, LayerMask::everything());
            return hit.distance;
        }(),
        4.5f, 1e-4f);
    Physics::syncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::raycast(Vec3(0.f), {0.f, 0.f, 1.f}, hit, Physics::unlimited, LayerMask::everything()));
    // The new face is at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

// A static collider that a script moves (in an onUpdate, as between these frames) answers the next
// frame's short rays and sphere tests, which the broadphase's grid serves, at its new place only.
TEST_F(PhysicsQueryTest, AStaticColliderMovedByAScriptIsFoundAtItsNewPlaceInTheNextFrame) {
    load(R"({"objects": [
      {"name": "Crate", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "Post", "position": [-30, 0, -30], "components": [{"type": "BoxCollider"}]}]})");
    // Lets some frames pass first, so the crate is moved in a world that has already been stepped
    // and not in one just loaded.
    steps(3);
    // The place the crate has left, which has to be empty after the next move.
    Vec3 was(0.f);
    // Within its column, across columns and back to where it started.
    for (const Vec3& to : {Vec3(3, 0, 2), Vec3(40, 0, 40), Vec3(-70, 5, 10), Vec3(0, 0, 0)}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << to.x << ", " << to.y << ", " << to.z);
        object("Crate").transform().setPosition(to);
        steps(1);
        // The ray starts 5 in front of the new centre. The crate reaches 1 from its centre, so it
        // is met after 4, well within the limit of 10.
        EXPECT_EQ(firstHit(to - Vec3(0, 0, 5), {0, 0, 1}, 10.f, LayerMask::everything()), "Crate");
        // The sphere's centre is 0.2 outside the crate's side and its radius 0.5, so it touches
        // only if the crate's full extent has come along.
        EXPECT_TRUE(Physics::checkSphere(to + Vec3(1.2f, 0, 0), 0.5f, LayerMask::everything()));
        // Even the shortest move, by 3 in x, leaves the crate spanning 2 to 4. A ray or a sphere
        // of 0.5 at the old centre can then meet only a stale entry.
        EXPECT_EQ(firstHit(was - Vec3(0, 0, 5), {0, 0, 1}, 10.f, LayerMask::everything()), "none");
        EXPECT_FALSE(Physics::checkSphere(was, 0.5f, LayerMask::everything()));
        was = to;
    }
}

// Each collider of a static object follows its moves, however it joined the world: with the
// scene, switched off and on again, or added while the game runs.
TEST_F(PhysicsQueryTest, EveryColliderOfAMovedStaticObjectIsFoundAtItsNewPlace) {
    // The parts lie 10 apart in height and reach at most 1 from their centres, so a level ray can
    // meet just one of them and a hit tells which part followed.
    load(R"({"objects": [{"name": "Crate", "components": [
      {"type": "BoxCollider", "size": [2, 2, 2]},
      {"type": "SphereCollider", "center": [0, 10, 0]}]}]})");
    steps(1);
    GameObject& crate = object("Crate");
    // Switching off and straight on again takes the sphere out of the world and puts it back, so
    // it has joined in a different way from the box beside it.
    component<SphereCollider>("Crate").setEnabled(false);
    component<SphereCollider>("Crate").setEnabled(true);
    // The centre is set after the component was added, so the step below has to come before this
    // box is looked for at height 20.
    crate.addComponent<BoxCollider>().center = Vec3(0, 20, 0);
    steps(1);
    for (const Vec3& to : {Vec3(3, 0, 2), Vec3(40, 0, 40)}) {
        SCOPED_TRACE(::testing::Message() << "moved to " << to.x << ", " << to.y << ", " << to.z);
        crate.transform().setPosition(to);
        steps(1);
        for (float height : {0.f, 10.f, 20.f})
            EXPECT_EQ(firstHit(to + Vec3(0, height, -5), {0, 0, 1}, 10.f, LayerMask::everything()), "Crate")
                << "the part at height " << height;
    }
    // Taken away, a collider no longer moves with its object, and the rest still do.
    world.destroy(component<SphereCollider>("Crate"));
    // A step between the removal and the next move lets the world go on without the sphere before
    // the object's other colliders are moved.
    steps(1);
    crate.transform().setPosition(Vec3(0.f));
    steps(1);
    EXPECT_EQ(firstHit(Vec3(0, 0, -5), {0, 0, 1}, 10.f, LayerMask::everything()), "Crate");
    EXPECT_EQ(firstHit(Vec3(0, 20, -5), {0, 0, 1}, 10.f, LayerMask::everything()), "Crate");
    // The sphere would be here had it moved along, while the boxes at 0 and 20 are still found.
    EXPECT_EQ(firstHit(Vec3(0, 10, -5), {0, 0, 1}, 10.f, LayerMask::everything()), "none");
}

// Three ways to take the same collider out of the queries. The values index switchNames, so both
// lists must keep the same order.
enum class Switch { Object, Collider, Parent };
const char* const switchNames[] = {"Object", "Collider", "Parent"};

// Test names and failure messages show the case by its name.
void PrintTo(Switch c, std::ostream* out) {
    *out << switchNames[static_cast<int>(c)];
}

class PhysicsSwitchTest : public PhysicsQueryTest, public ::testing::WithParamInterface<Switch> {};

// No step is run between a switch and the first query after it, because the change has to count at
// once in both directions.
TEST_P(PhysicsSwitchTest, SwitchedOffCollidersLeaveRaysAndOverlapsAndComeBackAtOnce) {
    load(R"({"objects": [{"name": "Holder", "children": [
      {"name": "Target", "position": [0, 0, 5], "components": [{"type": "SphereCollider"}]}]}]})");
    // Applies the case's way of switching. For Parent, the target itself is left alone and just
    // the object above it changes.
    auto set = [&](bool on) {
        switch (GetParam()) {
        case Switch::Object:
            object("Target").setActive(on);
            break;
        case Switch::Collider:
            component<SphereCollider>("Target").setEnabled(on);
            break;
        case Switch::Parent:
            object("Holder").setActive(on);
            break;
        }
    };
    // Stops the test if the target is not found to begin with, since the "none" results below
    // would then prove nothing.
    ASSERT_EQ(firstHit(Vec3(0.f), {0, 0, 1}, 100.f, LayerMask::everything()), "Target");
    set(false);
    EXPECT_EQ(firstHit(Vec3(0.f), {0, 0, 1}, 100.f, LayerMask::everything()), "none");
    EXPECT_THAT(Physics::overlapSphere({0.f, 0.f, 5.f}, 1.f), IsEmpty());
    // Running the simulation must not bring a switched-off collider back.
    steps(2);
    EXPECT_EQ(firstHit(Vec3(0.f), {0, 0, 1}, 100.f, LayerMask::everything()), "none");
    set(true);
    EXPECT_EQ(firstHit(Vec3(0.f), {0, 0, 1}, 100.f, LayerMask::everything()), "Target");
    // The list must hold the target exactly once, so a collider entered twice on its return would
    // fail here.
    EXPECT_THAT(names(Physics::overlapSphere({0.f, 0.f, 5.f}, 1.f)), UnorderedElementsAre("Target"));
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsSwitchTest,
                         ::testing::Values(Switch::Object, Switch::Collider, Switch::Parent),
                         [](const auto& info) {
                             return std::string(switchNames[static_cast<int>(info.param)]);
                         });

// Touching's face is at 1.4 - 0.5 = 0.9, inside the radius of 1. NearMiss is about 2.26 away, more
// than both radii together, 2. Part1 and Part2 belong to one body but are reported separately, and
// their sibling Away, at -6.2, shows that a body's far parts are not swept in with the near ones.
TEST_F(PhysicsQueryTest, OverlapSphereFindsTouchingCollidersOnceEach) {
    load(R"({"objects": [
      {"name": "Inside", "components": [{"type": "SphereCollider", "radius": 0.2}]},
      {"name": "Touching", "position": [1.4, 0, 0], "components": [{"type": "BoxCollider"}]},
      {"name": "NearMiss", "position": [1.6, 1.6, 0], "components": [{"type": "SphereCollider", "radius": 1}]},
      {"name": "Hidden", "layer": 2, "position": [0, -1, 0], "components": [{"type": "BoxCollider"}]},
      {"name": "Trigger", "position": [0, 0, 1], "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Body", "position": [-1.2, 0, 0], "components": [{"type": "RigidBody", "useGravity": false}],
       "children": [{"name": "Part1", "components": [{"type": "SphereCollider", "radius": 0.3}]},
                    {"name": "Part2", "position": [0, 0.3, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]},
                    {"name": "Away", "position": [-5, 0, 0], "components": [{"type": "SphereCollider"}]}]}
    ]})");
    // The near miss's bounds overlap the sphere's but the shapes do not.
    EXPECT_THAT(names(Physics::overlapSphere(Vec3(0.f), 1.f)),
                UnorderedElementsAre("Inside", "Touching", "Trigger", "Part1", "Part2"));
    // Hidden spans -1.5 to -0.5 in y and so overlaps the sphere. Just its layer kept it out of the
    // answer above.
    EXPECT_THAT(names(Physics::overlapSphere(Vec3(0.f), 1.f, LayerMask::everything())),
                UnorderedElementsAre("Inside", "Touching", "Trigger", "Part1", "Part2", "Hidden"));
    EXPECT_THAT(names(Physics::overlapSphere(Vec3(0.f), 1.f, LayerMask::only(2))),
                UnorderedElementsAre("Hidden"));
    EXPECT_THAT(Physics::overlapSphere({50.f, 0.f, 0.f}, 1.f), IsEmpty());
}

// Holds checkSphere and overlapSphere to the same expected answer, so the two cannot drift apart.
TEST_F(PhysicsQueryTest, CheckSphereSaysWhetherOverlapSphereFindsAnything) {
    load(R"({"objects": [
      {"name": "Box", "components": [{"type": "BoxCollider"}]},
      {"name": "Hidden", "layer": 2, "position": [0, -3, 0], "components": [{"type": "BoxCollider"}]},
      {"name": "NearMiss", "position": [10, 10, 0], "components": [{"type": "SphereCollider", "radius": 1}]}
    ]})");
    // The sphere at y = -2 with radius 0.6 reaches down to -2.6, past Hidden's top at -2.5, and up
    // to -1.4, short of Box's underside at -0.5. Which mask is used therefore decides the answer
    // there.
    const struct {
        Vec3 center;
        float radius;
        LayerMask mask;
        bool any;
    } cases[] = {
        {Vec3(0.f), 1.f, Physics::defaultRaycastLayers(), true},
        {Vec3(0.f), 1.f, LayerMask::only(2), false},
        {{0.f, -2.f, 0.f}, 0.6f, LayerMask::only(2), true},
        {{0.f, -2.f, 0.f}, 0.6f, Physics::defaultRaycastLayers(), false},
        // The bounds overlap, the shapes do not.
        {{8.4f, 8.4f, 0.f}, 1.f, LayerMask::everything(), false},
        {{50.f, 0.f, 0.f}, 1.f, LayerMask::everything(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "sphere at " << c.center.x << "," << c.center.y << "," << c.center.z);
        EXPECT_EQ(Physics::checkSphere(c.center, c.radius, c.mask), c.any);
        // A list is empty or not whatever its order, so this compares just what checkSphere can
        // tell.
        EXPECT_EQ(!Physics::overlapSphere(c.center, c.radius, c.mask).empty(), c.any);
    }
}

// The distance is how far the sphere's centre travels, not how far away the surface is.
TEST_F(PhysicsQueryTest, SphereCastStopsWhereTheSphereFirstTouches) {
    load(rowOfBoxes);
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast(Vec3(0.f), 0.5f, {0.f, 0.f, 2.f}, hit, Physics::unlimited,
                                    LayerMask::everything()));
    EXPECT_EQ(hit.gameObject, &object("Near"));
    // Near's face at 4.5 less the radius 0.5 leaves 4.
    EXPECT_NEAR(hit.distance, 4.f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1.f, 0.01f);
    // Sideways it passes the boxes by; the box it starts inside is not in its way.
    EXPECT_FALSE(Physics::sphereCast({2.f, 0.f, 0.f}, 0.5f, {0.f, 0.f, 1.f}, hit));
    ASSERT_TRUE(Physics::sphereCast({0.f, 0.f, 15.f}, 0.5f, {0.f, 0.f, -1.f}, hit, Physics::unlimited,
                                    LayerMask::everything()));
    // The cast starts in the middle of Far and must go on to Middle, which also shows that a sweep
    // stops at triggers.
    EXPECT_EQ(hit.gameObject, &object("Middle"));
}

TEST_F(PhysicsQueryTest, UnloadingASceneTakesItsCollidersButKeepsSurvivors) {
    load(rowOfBoxes);
    // The mark has to be set before the next load, because that load is what removes the other
    // objects.
    world.markSurvivesLoads(object("Far"));
    load(
        R"({"objects": [{"name": "Other", "position": [0, 0, 20], "components": [{"type": "SphereCollider"}]}]})");
    // Far and Other remain. Near and Middle must have left the physics world as well as the scene.
    EXPECT_EQ(physics().colliderCount(), 2u);
    // Near and Middle stood in front of Far, so a collider left behind by the unload would be hit
    // first.
    EXPECT_EQ(firstHit(Vec3(0.f), {0, 0, 1}, 100.f, LayerMask::everything()), "Far");
    steps(2);
    // Stepping on after the unload must not log an error, as it might if something still referred
    // to a removed collider.
    EXPECT_TRUE(log.errors().empty());
}

// Uses no fixture, since the layer functions are static and need no scene. The table outlives the
// test, which is why it is reset at both ends.
TEST(PhysicsLayers, NamesMasksAndTheCollisionMatrix) {
    Physics::resetLayers();
    EXPECT_EQ(Physics::layerName(0), "Default");
    EXPECT_EQ(Physics::layerFromName("IgnoreRays"), 2);
    EXPECT_EQ(Physics::layerFromName("Player"), 8);
    EXPECT_EQ(Physics::layerFromName("Enemy"), 9);
    EXPECT_EQ(Physics::layerFromName("Water"), 10);
    EXPECT_EQ(Physics::layerFromName("Building"), 11);
    EXPECT_EQ(Physics::layerFromName("Nowhere"), -1);
    // A number beyond the last layer, 31, gives an empty name and no error.
    EXPECT_EQ(Physics::layerName(40), "");
    Physics::setLayerName(20, "Pickups");
    EXPECT_EQ(Physics::layerFromName("Pickups"), 20);

    EXPECT_EQ(Physics::defaultRaycastLayers().bits, ~(1u << 2));
    // An unknown name adds no bit, so the known ones still make up the mask.
    EXPECT_EQ(LayerMask::named({"Player", "Enemy", "Nowhere"}).bits, (1u << 8) | (1u << 9));
    EXPECT_TRUE(LayerMask::only(31).contains(31));
    // Shifting a 32-bit value by 32 is undefined in C++ and on some processors yields bit 0, so
    // this makes sure layer 32 does not turn into Default.
    EXPECT_FALSE(LayerMask::only(32).contains(0));

    EXPECT_TRUE(Physics::layersCollide(8, 9));
    // Read before the matrix is changed, so that the change can be seen to alter it.
    const uint64_t revision = Physics::layerRevision();
    Physics::setLayerCollision(8, 9, false);
    // Set as 8 with 9 and asked as 9 with 8: the matrix is symmetric.
    EXPECT_FALSE(Physics::layersCollide(9, 8));
    EXPECT_EQ(Physics::collisionMask(8), ~(1u << 9));
    EXPECT_NE(Physics::layerRevision(), revision);
    // Unlike the lookups above, a write to a layer out of range throws.
    EXPECT_THROW(Physics::setLayerCollision(8, 32, false), std::out_of_range);
    // The expectations above do not end the test when they fail, so this reset is still reached
    // and later tests find the default names and matrix.
    Physics::resetLayers();
    EXPECT_TRUE(Physics::layersCollide(8, 9));
    EXPECT_EQ(Physics::layerFromName("Pickups"), -1);
}

// A game field of mask type, read from scene data.
class MaskHolder : public Behaviour {
public:
    LayerMask mask;
    // Ties the JSON key "mask" to the member, which is how the scene loader comes to parse a
    // LayerMask.
    static void reflect(ClassBuilder<MaskHolder>& c) { c.field("mask", &MaskHolder::mask); }
};

} // namespace

// Scenes refer to the component by this string and not by the class name.
ENGINE_REGISTER_AS(MaskHolder, "PhysicsMaskHolder")

namespace {

TEST_F(PhysicsQueryTest, LayerMaskFieldsReadBitsOrLayerNames) {
    load(R"({"objects": [
      {"name": "Bits", "components": [{"type": "PhysicsMaskHolder", "mask": 6}]},
      {"name": "Names", "components": [{"type": "PhysicsMaskHolder", "mask": ["Player", 9]}]}
    ]})");
    // A bare number is taken as the bits themselves: 6 is layers 1 and 2, not layer 6.
    EXPECT_EQ(component<MaskHolder>("Bits").mask.bits, 6u);
    // Inside a list a number is a layer's index, so 9 sets bit 9 and may stand beside names.
    EXPECT_EQ(component<MaskHolder>("Names").mask.bits, (1u << 8) | (1u << 9));
    // In scene data an unknown name is an error, whereas LayerMask::named passes over it.
    EXPECT_THROW(load(R"({"objects": [{"name": "Bad", "components": [{"type": "PhysicsMaskHolder",
                   "mask": ["Nowhere"]}]}]})"),
                 SceneError);
}

} // namespace
