/*
 * Checks the bee's flight by loading a small JSON scene into a World, setting joystick axes and
 * button flags, running a fixed number of frames and reading back velocity, position and rotation.
 * The scene text takes the steering component as a parameter, so the same bee, model and wings
 * serve BeeController and BeeControllertest. Every test has to load its scene first, because the
 * fixture's accessors look objects up at the moment they are called. Expected values follow from
 * frame count times frame length.
 */
#include "platform/animation/Animator.h"
#include "platform/input/InputState.h"
#include "platform/physics/RigidBody.h"
#include "player/BeeAnimation.h"
#include "player/BeeController.h"
#include "player/BeeControllertest.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

// 0.02 s, so 25 frames make 0.5 s and 50 frames make 1 s in the sums below.
constexpr float frame = 1.f / 50.f; // one physics step a frame

// Turns a case's name into the suffix of its test name. GoogleTest needs these suffixes to be
// unique within a suite and free of spaces and punctuation, hence names like "HalfRightHalfBack".
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A camera looking along +x and a floating bee facing the same way, its model and two wings below
// it. `steering` is the steering component of the bee with its fields.
std::string beeScene(const std::string& steering, float beeYaw = 90.f) {
    // The raw string is cut twice, for the yaw and for the steering component. The ids are what
    // "#1", "#2:Animator", "#4" and "#5" refer to, so renumbering an object means changing those
    // references too.
    return R"({"objects": [
  {"id": 1, "name": "Camera", "rotation": [0, 90, 0]},
  {"id": 2, "name": "Bee", "position": [0, 70, 0], "rotation": [0, )" +
           std::to_string(beeYaw) + R"(, 0], "components": [
    {"type": "SphereCollider", "radius": 0.5},
    {"type": "RigidBody", "useGravity": false, "freezeRotation": true},
    {"type": "Animator", "controller": {"states": [{"name": "Fly", "length": 0.2, "loop": true}]}},
    )" + steering +
           R"(],
   "children": [{"id": 3, "name": "Model", "rotation": [0, 30, 0], "components": [
                   {"type": "BeeAnimation", "props": ["#4", "#5"]}],
                 "children": [{"id": 4, "name": "WingL"}, {"id": 5, "name": "WingR"}]}]}
]})";
}

// The climb speed 3 and the forward speed 4 differ on purpose: in an expected velocity such as {4,
// -3, 0} a mix-up of the two would show.
const char* const controller =
    R"({"type": "BeeController", "camera": "#1", "BeeAnimator": "#2:Animator", "UpForce": 3, "ForwardForce": 4})";

// GoogleTest builds a new fixture for every test, so world, axes and captured log start fresh.
// Members are destroyed in reverse order, which keeps the temporary directory alive until the
// world is gone.
class BeeTest : public ::testing::Test {
protected:
    // Must run before any accessor below, as they dereference what they find without a null check.
    void load(const std::string& steering, float beeYaw = 90.f) {
        loadSceneText(world, beeScene(steering, beeYaw), dir);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    GameObject& bee() { return object("Bee"); }
    BeeController& steering() { return *bee().getComponent<BeeController>(); }
    RigidBody& body() { return *bee().getComponent<RigidBody>(); }
    Animator& flapping() { return *bee().getComponent<Animator>(); }
    Vec3 position() { return bee().transform().position(); }
    // A value stays in force until it is set again: the tests set an axis once and then run many
    // frames.
    void axis(const char* name, float value) { world.system<InputState>().setAxis(name, value); }

    TempDir dir;
    World world;
    LogCapture log;
};

struct FlightCase {
    const char* name;
    float horizontal;
    float vertical;
    bool up;
    bool down;
    Vec3 velocity; // the camera looks along +x, so its right is -z
};

// Test names and failure messages show the case by its name.
void PrintTo(const FlightCase& c, std::ostream* out) {
    *out << c.name;
}

class BeeFlightTest : public BeeTest, public ::testing::WithParamInterface<FlightCase> {};

// The first tick lets the input take effect, and the start position is taken after it. The 25
// frames that follow last 0.5 s at constant velocity, so "Forward" at 4 m/s has to cover 2 m.
TEST_P(BeeFlightTest, FliesWithTheJoystickAlongTheCamerasHeadingAndUpAndDownWithTheButtons) {
    const FlightCase c = GetParam();
    load(controller);
    axis("Horizontal", c.horizontal);
    axis("Vertical", c.vertical);
    if (c.up) steering().SpeedUpTrue();
    if (c.down) steering().SpeedDownTrue();
    world.tick(frame);
    const Vec3 start = position();
    runFrames(world, 25, frame);
    EXPECT_NEAR(glm::distance(body().velocity(), c.velocity), 0.f, 1e-3f);
    EXPECT_NEAR(glm::distance(position() - start, 0.5f * c.velocity), 0.f, 1e-3f);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// "Diagonal" pins down two rules: a deflection of 0.3 already gives the full speed of 4, and the
// two directions add up without normalising, about 5.66 in total. "UpAndDownGoesDown" holds both
// buttons and expects the dive.
INSTANTIATE_TEST_SUITE_P(Bee, BeeFlightTest,
                         ::testing::Values(FlightCase{"Still", 0, 0, false, false, {0, 0, 0}},
                                           FlightCase{"Forward", 0, 1, false, false, {4, 0, 0}},
                                           FlightCase{"Back", 0, -1, false, false, {-4, 0, 0}},
                                           FlightCase{"Right", 1, 0, false, false, {0, 0, -4}},
                                           FlightCase{"Left", -1, 0, false, false, {0, 0, 4}},
                                           FlightCase{"Diagonal", 0.3f, 0.3f, false, false, {4, 0, -4}},
                                           FlightCase{"Up", 0, 0, true, false, {0, 3, 0}},
                                           FlightCase{"UpAndDownGoesDown", 0, 0, true, true, {0, -3, 0}},
                                           FlightCase{"ForwardAndDown", 0, 1, false, true, {4, -3, 0}}),
                         [](const ::testing::TestParamInfo<FlightCase>& info) {
                             return std::string(info.param.name);
                         });

// The bee starts at yaw 0 and the camera looks along yaw 90. Ten idle frames must leave the yaw
// alone; 100 frames with the stick held, 2 s, must bring it within half a degree of 90, a
// tolerance that leaves room for a turn that eases in.
TEST_F(BeeTest, TurnsTowardsTheCamerasHeadingWhileTheJoystickIsHeld) {
    load(controller, 0.f);
    runFrames(world, 10, frame);
    EXPECT_NEAR(bee().transform().eulerAngles().y, 0.f, 1e-3f) << "no input, no turn";
    axis("Horizontal", 1.f);
    runFrames(world, 100, frame);
    EXPECT_NEAR(bee().transform().eulerAngles().y, 90.f, 0.5f);
}

// Walks through the changes of forward input in order, and each phase relies on the state the one
// before left behind. The Animator's enabled flag stands for the flapping.
TEST_F(BeeTest, ForwardFlightStopsTheFlappingOnceAndAnythingElseRestartsItAtOnce) {
    load(controller);
    world.tick(frame);
    EXPECT_TRUE(flapping().enabled());
    axis("Vertical", 1.f);
    world.tick(frame);
    EXPECT_FALSE(flapping().enabled());
    // Only the first forward step switches it off: something else may switch it on meanwhile.
    flapping().setEnabled(true);
    // Forward is still held, so if the switch-off were repeated on each step, the flag set by hand
    // above would be lost within these frames.
    runFrames(world, 5, frame);
    EXPECT_TRUE(flapping().enabled());

    axis("Vertical", 0.f);
    world.tick(frame);
    // Switched off by hand to show that a step without forward input puts it back, even when the
    // stick has not moved since the step before.
    flapping().setEnabled(false);
    world.tick(frame);
    EXPECT_TRUE(flapping().enabled()) << "every step without forward input switches it on";

    axis("Vertical", 1.f);
    world.tick(frame);
    EXPECT_FALSE(flapping().enabled()) << "a new forward press stops it again";
    axis("Vertical", -1.f);
    world.tick(frame);
    EXPECT_TRUE(flapping().enabled()) << "pulling back restarts it";
}

TEST_F(BeeTest, TheForceVariantsClimbSpeedChangesEveryFrameWithoutBound) {
    load(R"({"type": "BeeControllertest"})");
    BeeControllertest& variant = *bee().getComponent<BeeControllertest>();
    const float startHeight = position().y;
    variant.SpeedUpTrue();
    runFrames(world, 60, 1.f / 60.f);
    EXPECT_NEAR(variant.UpForce, 12.f, 1e-4f) << "0.2 a frame for 60 frames";
    // Moved by 0.2 k / 60 in frame k = 0 .. 59.
    EXPECT_NEAR(position().y - startHeight, 0.2f * 1770.f / 60.f, 1e-3f);
    EXPECT_NEAR(glm::length(body().velocity()), 0.f, 1e-6f) << "it is moved, not pushed";

    variant.SpeedUpFalse();
    variant.SpeedDownTrue();
    runFrames(world, 90, 1.f / 60.f); // 12 - 18: the down speed has turned negative
    EXPECT_NEAR(variant.UpForce, -6.f, 1e-3f);
    const float height = position().y;
    // This tick takes the speed from -6 to -6.2, the value the last check expects to find
    // unchanged.
    world.tick(1.f / 60.f);
    EXPECT_GT(position().y, height) << "a long press of down carries the bee up";

    // The down flag is still set from above, so this frame adds 0.2 and takes 0.2 away.
    variant.SpeedUpTrue();
    world.tick(1.f / 60.f);
    EXPECT_NEAR(variant.UpForce, -6.2f, 1e-3f) << "both held: up then down, no net change";
}

// With yaw 90 the bee's forward is +x and its left is +z. Constant forces on 1 kg for 1 s give 2
// m/s and 1 m/s, which also needs a body without noticeable drag. The yaw is checked because
// BeeController would turn the bee under the same input.
TEST_F(BeeTest, TheForceVariantPushesAlongTheBeesOwnAxesWithoutTurning) {
    load(R"({"type": "BeeControllertest", "movementforwardSpeed": 2})", 90.f);
    axis("Vertical", 1.f);
    axis("Horizontal", -0.5f);
    runFrames(world, 50, frame); // 1 s of a 2 N forward and a 1 N leftward push on 1 kg
    EXPECT_NEAR(glm::distance(body().velocity(), Vec3(2.f, 0.f, 1.f)), 0.f, 1e-3f);
    EXPECT_NEAR(bee().transform().eulerAngles().y, 90.f, 1e-3f);
}

struct TiltCase {
    const char* name;
    float horizontal;
    float vertical;
    Vec3 angles; // local: x from the sideways input, z from the forward input; y kept
};

// Test names and failure messages show the case by its name.
void PrintTo(const TiltCase& c, std::ostream* out) {
    *out << c.name;
}

class BeeTiltTest : public BeeTest, public ::testing::WithParamInterface<TiltCase> {};

// The scene gives the model a yaw of 30, which must survive the tilt. Rotations are compared by
// the absolute dot product because a quaternion and its negative describe the same rotation; 1
// means equal.
TEST_P(BeeTiltTest, TiltsTheModelWithTheJoystickAndKeepsItsHeading) {
    const TiltCase c = GetParam();
    load(controller);
    axis("Horizontal", c.horizontal);
    axis("Vertical", c.vertical);
    runFrames(world, 3, frame);
    const Quat expected = quatFromEuler(c.angles);
    EXPECT_NEAR(std::abs(glm::dot(object("Bee/Model").transform().localRotation(), expected)), 1.f, 1e-5f);
}

// Full deflection tilts by 25 degrees and the tilt scales with the input: half right and half back
// give -12.5 on both axes. Right is negative x, forward is positive z.
INSTANTIATE_TEST_SUITE_P(Bee, BeeTiltTest,
                         ::testing::Values(TiltCase{"Level", 0, 0, {0, 30, 0}},
                                           TiltCase{"Right", 1, 0, {-25, 30, 0}},
                                           TiltCase{"Left", -1, 0, {25, 30, 0}},
                                           TiltCase{"Forward", 0, 1, {0, 30, 25}},
                                           TiltCase{"HalfRightHalfBack", 0.5f, -0.5f, {-12.5f, 30, -12.5f}}),
                         caseName<TiltCase>);

// 5000 degrees a second for 0.01 s is 50 degrees. A single short frame keeps the angle far from a
// full turn, where a wrong speed could look right.
TEST_F(BeeTest, SpinsBothWingsAtFiveThousandDegreesASecond) {
    load(controller);
    runFrames(world, 1, 1.f / 100.f); // 50 degrees
    const Quat expected = glm::angleAxis(glm::radians(50.f), axes::up);
    for (const char* wing : {"Bee/Model/WingL", "Bee/Model/WingR"})
        EXPECT_NEAR(std::abs(glm::dot(object(wing).transform().localRotation(), expected)), 1.f, 1e-5f)
            << wing;
}

// Dropping the last entry of props leaves "#4", the left wing. It has to spin by the same 50
// degrees, while the one frame logs exactly one error that names the component.
TEST_F(BeeTest, AModelWithOneWingSpinsItAndReportsTheMissingOne) {
    load(controller);
    object("Bee/Model").getComponent<BeeAnimation>()->props.pop_back();
    runFrames(world, 1, 1.f / 100.f);
    const Quat expected = glm::angleAxis(glm::radians(50.f), axes::up);
    EXPECT_NEAR(std::abs(glm::dot(object("Bee/Model/WingL").transform().localRotation(), expected)), 1.f,
                1e-5f);
    // A fatal check, so that front() below is reached only with an entry in the list.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().front().find("BeeAnimation"), std::string::npos) << log.errors().front();
}

} // namespace
