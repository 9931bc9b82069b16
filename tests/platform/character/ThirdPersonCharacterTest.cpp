/*
 * Runs a small scene frame by frame and checks how a character driven by two input axes moves,
 * turns and sets its walk flag. Most tests work on the Walker, which has a body, a capsule and an
 * animator; the last adds a bare object with none of these. A test sets the stick through the
 * world's InputState and then runs frames, because results appear only once a frame has read the
 * axes. Position, velocity, heading and the animator's flag are then read back from the scene.
 */
#include "platform/character/ThirdPersonCharacter.h"

#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/physics/RigidBody.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A walker whose capsule hangs 1 unit above a static floor (top at y 0, edges at x and z ±50), a main camera
// turned to the right (yaw 90) and tilted down, and a second camera object facing back (yaw 180).
const char* const walkScene = R"({"objects": [
  {"id": 1, "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
  {"id": 2, "name": "MainCamera", "tag": "MainCamera", "position": [-5, 4, 0], "rotation": [25, 90, 0],
   "components": [{"type": "Camera"}]},
  {"id": 3, "name": "BackView", "rotation": [0, 180, 0]},
  {"id": 4, "name": "Walker", "position": [0, 2, 0], "components": [
     {"type": "RigidBody", "freezeRotation": true},
     {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
     {"type": "ThirdPersonCharacter"},
     {"type": "Animator", "controller": {"states": [{"name": "Idle", "length": 1, "loop": true}],
                                         "parameters": [{"name": "Walk", "type": "bool"}]}}]}
]})";

constexpr float frame = 1.f / 50.f;

class ThirdPersonCharacterTest : public ::testing::Test {
protected:
    void SetUp() override { loadSceneText(world, walkScene, dir); }
    // Rounds rather than truncates, because a quotient that lands just under a whole number would
    // lose a frame: 1.5 s becomes 75 ticks.
    void run(float seconds) { runFrames(world, static_cast<int>(std::lround(seconds / frame)), frame); }
    GameObject& walker() { return *world.find("Walker"); }
    ThirdPersonCharacter& character() { return *walker().getComponent<ThirdPersonCharacter>(); }
    bool walkFlag() { return walker().getComponent<Animator>()->getBool("Walk"); }
    // The axes keep their values until they are set again, so one call holds the stick through a
    // whole run().
    void stick(float horizontal, float vertical) {
        input.setAxis("Horizontal", horizontal);
        input.setAxis("Vertical", vertical);
    }

    // Members are built in this order and destroyed in reverse: input refers into world, so world
    // must come first, and log, built last, is already capturing when SetUp loads the scene.
    TempDir dir;
    World world;
    InputState& input = world.system<InputState>();
    LogCapture log;
};

TEST_F(ThirdPersonCharacterTest, FallsUnderGravityAndStandsOnTheFloor) {
    run(1.5f);
    const Vec3 at = walker().transform().position();
    // The capsule is 2 high, so its centre rests 1 above the floor's top at y 0.
    EXPECT_NEAR(at.y, 1.f, 0.06f) << "the capsule rests on the floor's top";
    EXPECT_NEAR(at.x, 0.f, 1e-3f);
    EXPECT_NEAR(at.z, 0.f, 1e-3f);
    EXPECT_NEAR(glm::length(walker().getComponent<RigidBody>()->velocity()), 0.f, 0.05f);
    EXPECT_FALSE(walkFlag());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(ThirdPersonCharacterTest, TheStickIsTurnedByTheCamerasYawOnly) {
    struct Case {
        float horizontal, vertical;
        const char* view; // nullptr: the main camera (yaw 90)
        Vec3 expected;
    };
    // A push of (1, 1) is 1.41 long; cut to length 1, each part is about 0.707.
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {0.f, 1.f, nullptr, {1.f, 0.f, 0.f}},       // forward: along the camera's heading, not its tilt
        {1.f, 0.f, nullptr, {0.f, 0.f, -1.f}},      // right of a camera looking along +x
        {-1.f, 0.f, nullptr, {0.f, 0.f, 1.f}},      // left
        {1.f, 1.f, nullptr, {half, 0.f, -half}},    // a full diagonal is not faster than a straight push
        {0.f, 1.f, "BackView", {0.f, 0.f, -1.f}},   // the camera field wins over the main camera
        {0.5f, 0.f, "BackView", {-0.5f, 0.f, 0.f}}, // half a push walks at half the speed
        {0.01f, 0.02f, nullptr, {0.f, 0.f, 0.f}},   // a resting thumb stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + ", " + std::to_string(c.vertical) +
                     (c.view ? " back" : ""));
        // One character serves all the cases, so the field is set each time, back to nullptr too,
        // or BackView would leak into the next case.
        character().camera = c.view ? world.find(c.view) : nullptr;
        stick(c.horizontal, c.vertical);
        world.tick(frame); // the stick is read in the next frame
        const Vec3 walk = character().walkDirection();
        EXPECT_NEAR(glm::distance(walk, c.expected), 0.f, 1e-4f)
            << walk.x << ", " << walk.y << ", " << walk.z;
    }
}

TEST_F(ThirdPersonCharacterTest, WalksAtItsSpeedTurnsToWhereItWalksAndStopsWhenLetGo) {
    run(1.f); // landed
    // Measured after landing, so the later height check compares against the resting height and
    // not a point in the fall.
    const float standingHeight = walker().transform().position().y;
    stick(0.f, 1.f);
    run(1.f);
    const Vec3 at = walker().transform().position();
    // At 4 units a second a frame covers 0.08, so the tolerance allows about three frames of lag.
    EXPECT_NEAR(at.x, 4.f, 0.25f) << "4 units a second along the camera's heading";
    EXPECT_NEAR(at.z, 0.f, 0.02f);
    EXPECT_NEAR(at.y, standingHeight, 0.02f) << "the camera's tilt does not lift it";
    EXPECT_NEAR(walker().transform().eulerAngles().y, 90.f, 0.5f);
    EXPECT_NEAR(walker().transform().eulerAngles().x, 0.f, 0.5f) << "it stays upright";
    EXPECT_TRUE(walkFlag());

    stick(0.f, 0.f);
    run(0.5f);
    // Taken after half a second of braking; the next half second must then show no drift.
    const Vec3 stoppedAt = walker().transform().position();
    EXPECT_NEAR(walker().getComponent<RigidBody>()->velocity().x, 0.f, 0.02f);
    run(0.5f);
    EXPECT_NEAR(glm::distance(walker().transform().position(), stoppedAt), 0.f, 0.02f);
    EXPECT_FALSE(walkFlag());
    EXPECT_NEAR(walker().transform().eulerAngles().y, 90.f, 0.5f) << "it keeps facing where it went";
}

TEST_F(ThirdPersonCharacterTest, TurnsNoFasterThanItsTurnSpeed) {
    run(1.f);
    character().turnSpeed = 90.f;
    stick(0.f, 1.f); // towards yaw 90 from yaw 0
    run(0.5f);
    // 90 degrees a second for 0.5 s gives 45; the tolerance is just over one frame's turn of 1.8
    // degrees.
    EXPECT_NEAR(walker().transform().eulerAngles().y, 45.f, 2.f);
    run(1.f);
    // After 1.5 s the turn could have reached 135 degrees, so this also shows that it ends at the
    // target without overshooting.
    EXPECT_NEAR(walker().transform().eulerAngles().y, 90.f, 0.5f);
}

TEST_F(ThirdPersonCharacterTest, WalkingOffTheFloorsEdgeFalls) {
    // Two units from the edge: at 4 units a second it is crossed after about half a second, which
    // leaves about one second to fall.
    walker().transform().setPosition({48.f, 2.f, 0.f});
    run(1.f);
    stick(0.f, 1.f);
    run(1.5f);
    EXPECT_LT(walker().transform().position().y, 0.f) << "past x = 50 there is no floor";
}

TEST_F(ThirdPersonCharacterTest, WithoutABodyItMovesItsObjectDirectly) {
    GameObject& ghost = world.createObject("Ghost");
    ThirdPersonCharacter& walk = ghost.addComponent<ThirdPersonCharacter>();
    walk.camera = world.find("BackView");
    stick(1.f, 0.f);
    run(1.f);
    // The right of a camera facing yaw 180 is -x, hence four units that way in one second and a
    // heading of 270.
    EXPECT_NEAR(ghost.transform().position().x, -4.f, 0.15f);
    EXPECT_NEAR(ghost.transform().position().y, 0.f, 1e-4f);
    EXPECT_NEAR(ghost.transform().eulerAngles().y, 270.f, 0.5f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

} // namespace
