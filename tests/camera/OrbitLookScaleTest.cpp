/*
 * Steps small JSON scenes at 50 frames a second and checks how camera and aiming components place,
 * turn and scale objects. The shared fixture holds the world, its scene directory and a log
 * capture, and finds objects by path. A test loads a scene, lets the components start, then moves
 * targets or sets input, runs more frames and compares transforms. Expected poses are worked out
 * here from angles and offsets, not read back from the component under test.
 */
#include "camera/LookAt.h"
#include "camera/OrbitView.h"
#include "camera/ScaleManager.h"
#include "platform/core/MathBlocks.h"
#include "platform/input/InputState.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerController.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

// The drag cases derive their degrees per frame from this 0.02 s step, so a new value here needs
// new expected angles there.
constexpr float frame = 1.f / 50.f;

class ViewTest : public ::testing::Test {
protected:
    void load(const std::string& json) { loadSceneText(world, json, dir); }
    void frames(int count) { runFrames(world, count, frame); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    Vec3 position(const std::string& path) { return object(path).transform().position(); }
    InputState& input() { return world.system<InputState>(); }
    // How far the object's forward axis is off the direction to `point`, as 1 - cos.
    float aimError(const std::string& path, const Vec3& point) {
        // For unit vectors the dot product is the cosine: the error is 0 when aimed exactly, 1 at
        // a right angle and 2 when facing away. It grows with the square of a small angle, so a
        // limit of 1e-5 still admits about a quarter of a degree. The point must not coincide with
        // the object, as a zero vector can't be normalized.
        const Transform& t = object(path).transform();
        return 1.f - glm::dot(t.forward(), glm::normalize(point - t.position()));
    }

    // Declared before the world and so destroyed after it: the directory outlives the world that
    // loaded from it.
    TempDir dir;
    World world;
    LogCapture log;
};

// A camera 10 in front of the showcase model, looking at it, with a body that must not tumble.
const char* orbitScene = R"({"objects": [
  {"id": 1, "name": "Camera", "position": [0, 0, -10],
   "components": [{"type": "OrbitView", "target": "#2"}, {"type": "RigidBody", "useGravity": false}]},
  {"id": 2, "name": "Model"}
]})";

TEST_F(ViewTest, OrbitViewStandsStillWithoutADragEvenWhenItsTargetMoves) {
    load(orbitScene);
    frames(1);
    EXPECT_TRUE(object("Camera").getComponent<RigidBody>()->freezeRotation);
    object("Model").transform().setPosition({10.f, 0.f, 0.f});
    input().setAxis("Mouse X", 1.f); // a swipe without the pointer held is no drag
    frames(20);
    // Compared exactly: without a drag the position must not be recomputed at all, since even that
    // could leave a rounding error.
    EXPECT_EQ(position("Camera"), Vec3(0.f, 0.f, -10.f));
    EXPECT_TRUE(log.errors().empty());
}

struct DragCase {
    const char* name;
    float mouseX;
    float mouseY;
    int frames;
    // Degrees after the drag, not wrapped: -450 is what 90 frames of -5 add up to, although as a
    // rotation it equals -90.
    float yaw;
    float pitch;
};

// Test names and failure messages show the case by its name.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case runs with a world of its own, so no drag or pointer state carries over.
class OrbitDragTest : public ViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(OrbitDragTest, DraggingOrbitsAtTheDistanceWithThePitchHeldInItsLimits) {
    load(orbitScene);
    frames(1);
    object("Model").transform().setPosition({1.f, 2.f, 3.f});
    // The pointer stays down and the axes keep their values, so the total turn is the number of
    // frames times the step per frame.
    input().pressPointer();
    input().setAxis("Mouse X", GetParam().mouseX);
    input().setAxis("Mouse Y", GetParam().mouseY);
    frames(GetParam().frames);
    // Pitch is the clamped value: 50 frames of 2.4 degrees would reach 120 and are held at 80, or
    // at -20 the other way.
    const Quat expected = rotationFromAngles(GetParam().pitch, GetParam().yaw, 0.f);
    const Transform& t = object("Camera").transform();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(t.rotation(), expected)), 1.f, 1e-5f);
    // Sideways, for example: a yaw of 45 turns (0, 0, -10) into about (-7.07, 0, -7.07), and the
    // target's position brings it to (-6.07, 2, -4.07).
    const Vec3 wanted = expected * Vec3(0.f, 0.f, -10.f) + Vec3(1.f, 2.f, 3.f);
    EXPECT_NEAR(glm::length(t.position() - wanted), 0.f, 1e-3f);
    // The radius stays 10 although moving the model left the two about 13.2 apart, so it isn't
    // measured anew when a drag begins.
    EXPECT_NEAR(glm::length(t.position() - Vec3(1.f, 2.f, 3.f)), 10.f, 1e-3f);
}

// Each frame of a unit drag: 250 x 0.02 = 5 degrees of yaw, 120 x 0.02 = 2.4 of pitch.
INSTANTIATE_TEST_SUITE_P(OrbitView, OrbitDragTest,
                         ::testing::Values(DragCase{"Sideways", 1.f, 0.f, 9, 45.f, 0.f},
                                           DragCase{"PastAFullTurn", -1.f, 0.f, 90, -450.f, 0.f},
                                           DragCase{"UpwardsStopsAt80", 0.f, -1.f, 50, 0.f, 80.f},
                                           DragCase{"DownwardsStopsAtMinus20", 0.f, 1.f, 50, 0.f, -20.f},
                                           DragCase{"Both", 1.f, -0.5f, 10, 50.f, 12.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, OrbitViewWithoutATargetDoesNothing) {
    load(
        R"({"objects": [{"name": "Camera", "position": [0, 0, -10], "components": [{"type": "OrbitView"}]}]})");
    // Pointer and swipe together would make a drag, so the absent target is the one thing that
    // keeps the camera still.
    input().pressPointer();
    input().setAxis("Mouse X", 1.f);
    frames(10);
    EXPECT_EQ(position("Camera"), Vec3(0.f, 0.f, -10.f));
    EXPECT_TRUE(log.errors().empty());
}

// The hero's three forms, the aim of a turret looking at them, and a raider.
std::string lookScene(bool withRaider) {
    std::string scene = R"({"objects": [
      {"id": 1, "name": "Hero", "components": [{"type": "PlayerController", "player": ["#2", "#3", "#4"]}],
       "children": [{"id": 2, "name": "Person", "position": [5, 0, 5]},
                    {"id": 3, "name": "Fish", "active": false},
                    {"id": 4, "name": "Bee", "active": false}]},
      {"id": 5, "name": "Gun", "components": [{"type": "LookAt", "offset": [0, 2, 0]}]},
      {"id": 6, "name": "RaiderGun", "components": [{"type": "LookAt", "isRaider": true}]})";
    // The object array is still open here. The raider brings its own leading comma, and the return
    // below closes the array for both variants.
    if (withRaider) scene += R"(, {"id": 7, "name": "Raider", "position": [0, 0, 10]})";
    return scene + "]}";
}

TEST_F(ViewTest, LookAtFacesAPointAtItsOffsetFromWhicheverFormIsInPlay) {
    load(lookScene(true));
    frames(1);
    const auto& aim = object("Gun").getComponent<LookAt>()->aimPoint();
    ASSERT_TRUE(aim);
    EXPECT_EQ(aim->name(), "Qwerty");
    EXPECT_EQ(aim->transform().position(), Vec3(5.f, 2.f, 5.f));
    EXPECT_LT(aimError("Gun", {5.f, 2.f, 5.f}), 1e-5f);

    // The fish comes into play somewhere else, turned; only the aim point's position matters.
    object("Hero/Person").setActive(false);
    // Both switches happen between two frames, so the next frame finds exactly one active form.
    object("Hero/Fish").setActive(true);
    object("Hero/Fish").transform().setPosition({-3.f, -1.f, 4.f});
    object("Hero/Fish").transform().setEulerAngles({0.f, 90.f, 0.f});
    frames(1);
    EXPECT_EQ(aim->transform().position(), Vec3(-3.f, 1.f, 4.f));
    EXPECT_NEAR(aim->transform().eulerAngles().y, 90.f, 1e-3f);
    EXPECT_LT(aimError("Gun", {-3.f, 1.f, 4.f}), 1e-5f);
    // World up stays up: no roll.
    EXPECT_NEAR(object("Gun").transform().right().y, 0.f, 1e-5f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ViewTest, LookAtTheRaiderFacesItUntilItIsGone) {
    load(lookScene(true));
    // At its scene position the raider lies straight ahead of an unturned gun, and the aim check
    // would pass without any turn.
    object("Raider").transform().setPosition({10.f, 0.f, 0.f});
    frames(1);
    EXPECT_LT(aimError("RaiderGun", {10.f, 0.f, 0.f}), 1e-5f);
    const Quat facing = object("RaiderGun").transform().rotation();
    world.destroy(object("Raider"));
    frames(3);
    // The last facing is kept exactly; the gun neither turns back nor aims at the origin.
    EXPECT_EQ(object("RaiderGun").transform().rotation(), facing);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(ViewTest, LookAtTheRaiderWithNoRaiderInTheSceneSkipsTheTurn) {
    load(lookScene(false));
    frames(5);
    EXPECT_EQ(object("RaiderGun").transform().rotation(), identityRotation);
    EXPECT_TRUE(log.errors().empty());
}

const char* scaleScene = R"({"objects": [
  {"id": 1, "name": "Aim", "position": [0, 0, 0], "components": [{"type": "ScaleManager", "Player": "#2",
                                                                   "shootingTarget": "#3:Image"}]},
  {"id": 2, "name": "Hero", "position": [3, 0, 4]},
  {"id": 3, "name": "Crosshair", "components": [{"type": "Image"}]}
]})";

TEST_F(ViewTest, ScaleManagerSetsTheImagesScaleToTheRawOffsetAndFacesTheHero) {
    load(scaleScene);
    frames(1);
    // Aim stands at the origin, so the offset is the hero's own position, taken per axis and not
    // as its length of 5.
    EXPECT_EQ(object("Crosshair").transform().localScale(), Vec3(3.f, 0.f, 4.f));
    EXPECT_LT(aimError("Aim", {3.f, 0.f, 4.f}), 1e-5f);
    // Behind and to the left: negative components are taken over as they are.
    object("Hero").transform().setPosition({-1.f, 2.f, -6.f});
    frames(1);
    EXPECT_EQ(object("Crosshair").transform().localScale(), Vec3(-1.f, 2.f, -6.f));
    EXPECT_LT(aimError("Aim", {-1.f, 2.f, -6.f}), 1e-5f);
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
