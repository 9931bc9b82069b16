/*
 * Checks which trigger and collision events reach the objects involved, how often and in what
 * order. Scenes carry PhysicsProbe components that note each event as text such as "enter:Ball",
 * "leave:Gate" or "hit:Floor" and can run a hook for it. A test moves objects by velocity or
 * transform, runs steps and compares the notes of both sides. Enters and hits come out of steps,
 * while a leave can also arrive directly from the call that switches an object or collider off.
 */
#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace physics_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// A 2 m trigger cube at the origin and, five metres to its left, a floating ball with a body.
const char* gateAndBall = R"({"objects": [
  {"name": "Gate", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                                  {"type": "PhysicsProbe"}]},
  {"name": "Ball", "position": [-5, 0, 0], "components": [{"type": "SphereCollider"},
                                  {"type": "RigidBody", "useGravity": false}, {"type": "PhysicsProbe"}]}
]})";

class PhysicsEventTest : public PhysicsTest {};

TEST_F(PhysicsEventTest, ABodyPassingThroughATriggerEntersAndLeavesExactlyOnce) {
    load(gateAndBall);
    std::vector<float> enteredAt;
    std::vector<float> leftAt;
    // The hooks write to the local vectors by reference, which works because they run inside
    // steps(), while this function is still active. The probe goes on filling its own list as
    // well.
    probe("Gate").onEnter = [&](PhysicsProbe&, Collider& other) {
        enteredAt.push_back(other.transform().position().x);
    };
    probe("Gate").onLeave = [&](PhysicsProbe&, Collider& other) {
        leftAt.push_back(other.transform().position().x);
    };
    // 200 steps carry the ball 20 m, from x = -5 to 15, so it passes through the gate completely.
    component<RigidBody>("Ball").setVelocity({5.f, 0.f, 0.f}); // 0.1 m a step
    steps(200);
    EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball", "leave:Ball"));
    EXPECT_THAT(probe("Ball").events, ElementsAre("enter:Gate", "leave:Gate"));
    // The shapes overlap for -1.5 < x < 1.5: each event comes after the first step that ends on
    // the other side of that line, at 0.1 m a step.
    ASSERT_EQ(enteredAt.size(), 1u);
    // Both sizes are asserted because the checks below read the first entries.
    ASSERT_EQ(leftAt.size(), 1u);
    // The cube's half width of 1 and the ball's radius of 0.5 give the 1.5. Each pair of checks
    // brackets the line: the ball is past it now and was not past it one step, or 0.1 m, earlier.
    EXPECT_GT(enteredAt[0], -1.5f);
    EXPECT_LE(enteredAt[0] - 0.1f, -1.5f);
    EXPECT_GE(leftAt[0], 1.5f);
    EXPECT_LT(leftAt[0] - 0.1f, 1.5f);
    EXPECT_TRUE(log.errors().empty());
}

// One kind of object to sweep through the gate. The components text is pasted into a JSON array,
// so it has to be one or more objects separated by commas, without brackets and without a comma at
// the end.
struct MoverCase {
    const char* name;
    const char* components; // of the object swept through the gate by its transform
    bool events;
};

// Test names and failure messages show the case by its name.
void PrintTo(const MoverCase& c, std::ostream* out) {
    *out << c.name;
}

class PhysicsTriggerPartnerTest : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(PhysicsTriggerPartnerTest, TriggerEventsNeedABodyOrACharacterOnOneSide) {
    // The scene is built in three pieces: the text up to the open component list, the case's own
    // components, and a probe that closes the list.
    load(std::string(R"({"objects": [
      {"name": "Gate", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                                      {"type": "PhysicsProbe"}]},
      {"name": "Mover", "position": [-5, 0, 0], "components": [)") +
         GetParam().components + R"(, {"type": "PhysicsProbe"}]}]})");
    // The mover goes from just past -5 to 5 in steps of 0.1 m, so it spends many steps inside the
    // gate and cannot jump over it.
    for (int i = 1; i <= 100; ++i) {
        object("Mover").transform().setPosition({-5.f + 0.1f * static_cast<float>(i), 0.f, 0.f});
        steps(1);
    }
    if (GetParam().events) {
        EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Mover", "leave:Mover"));
        EXPECT_THAT(probe("Mover").events, ElementsAre("enter:Gate", "leave:Gate"));
    } else {
        // The shapes overlapped here too; the silence comes from neither side having a body or
        // being a character.
        EXPECT_THAT(probe("Gate").events, IsEmpty());
        EXPECT_THAT(probe("Mover").events, IsEmpty());
    }
}

// The gate itself has no body, so the mover alone decides. The two cases without events are a
// plain collider and a trigger, both static; the others bring a character or a kinematic body, and
// it does not matter whether the body's collider is a trigger.
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggerPartnerTest,
    ::testing::Values(
        MoverCase{"StaticCollider", R"({"type": "SphereCollider"})", false},
        MoverCase{"StaticTrigger", R"({"type": "SphereCollider", "isTrigger": true})", false},
        MoverCase{"Character", R"({"type": "CapsuleCollider", "isCharacter": true})", true},
        MoverCase{"KinematicBody",
                  R"({"type": "SphereCollider"}, {"type": "RigidBody", "isKinematic": true})", true},
        MoverCase{
            "TriggerOnABody",
            R"({"type": "SphereCollider", "isTrigger": true}, {"type": "RigidBody", "isKinematic": true})",
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsEventTest, ALandingBallReportsOneCollisionToBothSides) {
    load(R"({"objects": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "size": [10, 1, 10]}, {"type": "PhysicsProbe"}]},
      {"name": "Ball", "position": [0, 4, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"},
                                                             {"type": "PhysicsProbe"}]}
    ]})");
    // Four seconds cover the fall and a long rest on the floor, so a contact that was reported
    // again at every step would show up as extra hits.
    steps(200);
    EXPECT_THAT(probe("Ball").events, ElementsAre("hit:Floor"));
    EXPECT_THAT(probe("Floor").events, ElementsAre("hit:Ball"));
    const Collision& onBall = probe("Ball").collisions.at(0);
    const Collision& onFloor = probe("Floor").collisions.at(0);
    EXPECT_EQ(onBall.collider, object("Floor").getComponent<Collider>());
    // The floor has no body, so the ball is told of a collider only, while the floor is told of
    // both.
    EXPECT_EQ(onBall.rigidBody, nullptr);
    EXPECT_EQ(onFloor.rigidBody, &component<RigidBody>("Ball"));
    // Normals point from the other side towards the receiver; the ball hit at about sqrt(2 g h).
    EXPECT_NEAR(onBall.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(onFloor.normal.y, -1.f, 1e-3f);
    EXPECT_NEAR(onBall.point.y, 0.5f, 0.1f);
    // The ball's centre falls from 4 to 1, so h is 3 m and the speed about 7.67 m/s. The value is
    // positive for the ball because it is the other side's velocity minus its own: 0 - (-7.67).
    EXPECT_NEAR(onBall.relativeVelocity.y, std::sqrt(2.f * 9.81f * 3.f), 0.3f);
    EXPECT_NEAR(onFloor.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-5f);
}

TEST_F(PhysicsEventTest, NoCollisionsWithoutADynamicBody) {
    load(R"({"objects": [
      {"name": "Wall", "components": [{"type": "BoxCollider"}, {"type": "PhysicsProbe"}]},
      {"name": "Overlap", "position": [0.5, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysicsProbe"}]},
      {"name": "Lift", "position": [-3, 0, 0], "components": [{"type": "BoxCollider"},
                              {"type": "RigidBody", "isKinematic": true}, {"type": "PhysicsProbe"}]}
    ]})");
    // The wall and the box named Overlap intersect from the start, which covers two static
    // colliders. The lift moves from -3 to 1 and runs into both, which covers a kinematic body
    // against static ones.
    for (int i = 1; i <= 40; ++i) {
        object("Lift").transform().setPosition({-3.f + 0.1f * static_cast<float>(i), 0.f, 0.f});
        steps(1);
    }
    EXPECT_THAT(probe("Wall").events, IsEmpty());
    EXPECT_THAT(probe("Overlap").events, IsEmpty());
    EXPECT_THAT(probe("Lift").events, IsEmpty());
}

// The values index leavingNames below, so both must keep the same order and length.
enum class Leaving { DeactivateBall, DisableBallCollider, DestroyBall, DeactivateGate };
const char* const leavingNames[] = {"DeactivateBall", "DisableBallCollider", "DestroyBall", "DeactivateGate"};

// Test names and failure messages show the case by its name.
void PrintTo(Leaving c, std::ostream* out) {
    *out << leavingNames[static_cast<int>(c)];
}

class PhysicsLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(PhysicsLeaveTest, AColliderThatLeavesTheWorldInsideATriggerDeliversTheLeave) {
    load(gateAndBall);
    object("Ball").transform().setPosition(Vec3(0.f));
    // A sleeping ball must still count as inside. The checks below want a single enter and no
    // leave before anything is switched off.
    steps(150); // it falls asleep in there: still inside
    ASSERT_TRUE(component<RigidBody>("Ball").isSleeping());
    ASSERT_THAT(probe("Gate").events, ElementsAre("enter:Ball"));
    ASSERT_THAT(probe("Ball").events, ElementsAre("enter:Gate"));
    // The switching cases are checked without a step in between, so the leave has to be delivered
    // by the call itself.
    switch (GetParam()) {
    case Leaving::DeactivateBall:
        object("Ball").setActive(false);
        EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball", "leave:Ball"));
        EXPECT_THAT(probe("Ball").events, ElementsAre("enter:Gate")); // its behaviours are off
        break;
    case Leaving::DisableBallCollider:
        component<SphereCollider>("Ball").setEnabled(false);
        EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball", "leave:Ball"));
        // Only the collider is off here, so the ball's own probe still runs and hears its leave.
        EXPECT_THAT(probe("Ball").events, ElementsAre("enter:Gate", "leave:Gate"));
        break;
    case Leaving::DestroyBall:
        world.destroy(object("Ball"));
        steps(1); // destruction happens at the end of the frame
        EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball", "leave:Ball"));
        // More steps show that the leave is not delivered a second time once the ball is gone.
        steps(5);
        EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball", "leave:Ball"));
        // The ball no longer exists, so the part below that brings it back does not apply to this
        // case.
        return;
    case Leaving::DeactivateGate:
        object("Gate").setActive(false);
        // Only the ball's list is checked, since the gate's own probe is switched off with its
        // object.
        EXPECT_THAT(probe("Ball").events, ElementsAre("enter:Gate", "leave:Gate"));
        break;
    }
    steps(5);
    // Back in the world, it is found inside again at the next step.
    object("Ball").setActive(true);
    // The three calls undo whichever case ran; the ones that do not belong to it set what is
    // already set.
    object("Gate").setActive(true);
    component<SphereCollider>("Ball").setEnabled(true);
    steps(1);
    // Only the last entry is compared, because the lists before it differ from case to case.
    EXPECT_EQ(probe("Gate").events.back(), "enter:Ball");
    EXPECT_EQ(probe("Ball").events.back(), "enter:Gate");
    EXPECT_TRUE(log.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsLeaveTest,
                         ::testing::Values(Leaving::DeactivateBall, Leaving::DisableBallCollider,
                                           Leaving::DestroyBall, Leaving::DeactivateGate),
                         [](const auto& info) {
                             return std::string(leavingNames[static_cast<int>(info.param)]);
                         });

TEST_F(PhysicsEventTest, HooksThatSwitchOffOrDestroyObjectsDuringEventsAreSafe) {
    load(R"({"objects": [
      {"name": "Gate", "components": [{"type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true},
                                      {"type": "PhysicsProbe"}]},
      {"name": "A", "position": [-1, 0, 0], "components": [{"type": "SphereCollider"},
                                  {"type": "RigidBody", "useGravity": false}, {"type": "PhysicsProbe"}]},
      {"name": "B", "components": [{"type": "SphereCollider"},
                                  {"type": "RigidBody", "useGravity": false}, {"type": "PhysicsProbe"}]},
      {"name": "C", "position": [1, 0, 0], "components": [{"type": "SphereCollider"},
                                  {"type": "RigidBody", "useGravity": false}, {"type": "PhysicsProbe"}]}
    ]})");
    // The gate switches off whatever enters; each ball destroys itself and casts a ray on entering.
    probe("Gate").onEnter = [](PhysicsProbe&, Collider& other) { other.gameObject().setActive(false); };
    // Each ball asks for its own destruction while events are still being handed out, and the ray
    // makes the world answer a query at that moment too.
    for (const char* name : {"A", "B", "C"})
        probe(name).onEnter = [](PhysicsProbe& self, Collider&) {
            self.world().destroy(self.gameObject());
            Physics::raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f});
        };
    steps(3);
    // Every enter the gate heard is matched by one leave, right after it.
    const auto& events = probe("Gate").events;
    // Three balls with one enter and one leave each.
    ASSERT_EQ(events.size(), 6u);
    // Deactivating a ball inside the gate's hook delivers its leave at once, before the next
    // ball's enter, so entries come in pairs. The order of the balls is left open, so each leave
    // is compared with the name in the entry before it; "enter:" is six characters long.
    for (size_t i = 0; i < events.size(); i += 2) {
        EXPECT_EQ(events[i].substr(0, 6), "enter:");
        EXPECT_EQ(events[i + 1], "leave:" + events[i].substr(6));
    }
    // The balls are gone altogether, and the one collider left is the gate's.
    EXPECT_EQ(physics().bodyCount(), 0u);
    EXPECT_EQ(physics().colliderCount(), 1u);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PhysicsEventTest, AnExceptionInAnEventHookIsLoggedAndTheOtherSideStillHearsIt) {
    load(gateAndBall);
    object("Ball").transform().setPosition(Vec3(0.f));
    probe("Gate").onEnter = [](PhysicsProbe&, Collider&) { throw std::runtime_error("boom"); };
    probe("Ball").onEnter = [](PhysicsProbe&, Collider&) { throw std::runtime_error("boom"); };
    steps(1);
    // The probes note the event before running their hook, so the entries are there although both
    // hooks threw.
    EXPECT_THAT(probe("Gate").events, ElementsAre("enter:Ball"));
    EXPECT_THAT(probe("Ball").events, ElementsAre("enter:Gate"));
    // The order is left open because the test does not say which side is told first. A message
    // names the component, the event method, the object and the exception's text.
    EXPECT_THAT(log.errors(), UnorderedElementsAre("PhysicsProbe.onTriggerEntered on \"Gate\": boom",
                                                   "PhysicsProbe.onTriggerEntered on \"Ball\": boom"));
}

TEST_F(PhysicsEventTest, ATriggerOnAChildOfABodyTellsTheBodysObjectTooButNotAboutItself) {
    load(R"({"objects": [
      {"name": "Wall", "position": [4, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysicsProbe"}]},
      {"name": "Car", "components": [{"type": "RigidBody", "useGravity": false}, {"type": "PhysicsProbe"}],
       "children": [
         {"name": "Hull", "components": [{"type": "BoxCollider"}]},
         {"name": "Sensor", "position": [1, 0, 0],
          "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "PhysicsProbe"}]}
       ]}
    ]})");
    component<RigidBody>("Car").setVelocity({2.f, 0.f, 0.f});
    // At 0.04 m a step the car would cover 4 m. The sensor's front starts at 1.5 and meets the
    // wall's face at 3.5 after 2 m, about step 50; the hull's front starts at 0.5 and arrives
    // after 3 m, about step 75.
    steps(100); // the sensor reaches the wall at x = 2, the hull at x = 3
    // The hull is missing from this list although it sits right beside the sensor: colliders of
    // the same body do not trigger each other. There is no leave either, as the sensor stays
    // inside the wall once the hull has been stopped.
    EXPECT_THAT(probe("Sensor").events, ElementsAre("enter:Wall"));
    // The wall hears the names of the colliders that met it, not that of the car. The car has no
    // collider on its own object and hears both events through its children.
    EXPECT_THAT(probe("Wall").events, ElementsAre("enter:Sensor", "hit:Hull"));
    EXPECT_THAT(probe("Car").events, ElementsAre("enter:Wall", "hit:Wall"));
}

} // namespace
