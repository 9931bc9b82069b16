#include "platform/character/VehicleFollowCamera.h"

#include "platform/core/MathBlocks.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 50.f;

// A car at the origin heading as given, with its own body and a box around it that reaches above its
// look point, and a camera far off to the side. `extra` adds objects (a wall).
std::string carScene(const std::string& carRotation, const std::string& cameraFields = "",
                     const std::string& extra = "") {
    return R"({"objects": [
      {"id": 1, "name": "Camera", "position": [20, 10, 20],
       "components": [{"type": "VehicleFollowCamera", "target": "#2")" +
           cameraFields + R"(}]},
      {"id": 2, "name": "Car", "rotation": )" +
           carRotation + R"(, "components": [{"type": "RigidBody", "useGravity": false},
                                             {"type": "BoxCollider", "size": [2, 3, 4]}]})" +
           extra + "]}";
}

// A wall across the line behind the car, its near face `face` units behind the car's centre.
std::string wall(float face, int layer = 0, bool trigger = false) {
    return R"(, {"name": "Wall", "layer": )" + std::to_string(layer) + R"(, "position": [0, 0, )" +
           std::to_string(-face - 0.25f) + R"(], "components": [{"type": "BoxCollider", "size": [20, 20, 0.5],
           "isTrigger": )" +
           (trigger ? "true" : "false") + "}]}";
}

class VehicleFollowCameraTest : public ::testing::Test {
protected:
    void SetUp() override { Physics::resetLayers(); }
    void load(const std::string& json) { loadSceneText(world, json, dir); }
    void frames(int count) { runFrames(world, count, frame); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    Vec3 cameraPosition() { return object("Camera").transform().position(); }
    bool looksAt(const Vec3& point) {
        const Transform& t = object("Camera").transform();
        return glm::dot(t.forward(), glm::normalize(point - t.position())) > 1.f - 1e-5f;
    }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(VehicleFollowCameraTest, EasesToAPointBehindAndAboveTheCarAndLooksAtIt) {
    load(carScene("[0, 0, 0]"));
    const Vec3 start = cameraPosition();
    const Vec3 wanted{0.f, 2.5f, -6.f};
    frames(1);
    // Exponential damping: one frame covers 1 - exp(-4 / 50) of the way.
    const float fraction = 1.f - std::exp(-4.f * frame);
    EXPECT_NEAR(glm::length(cameraPosition() - glm::mix(start, wanted, fraction)), 0.f, 1e-3f);
    EXPECT_TRUE(looksAt({0.f, 1.f, 0.f}));
    frames(200);
    EXPECT_NEAR(glm::length(cameraPosition() - wanted), 0.f, 1e-3f);
    EXPECT_TRUE(looksAt({0.f, 1.f, 0.f}));
    EXPECT_TRUE(log.errors().empty()) << "the car's own box is no obstacle";
}

struct HeadingCase {
    const char* name;
    const char* rotation;
    Vec3 wanted;
};

// Test names and failure messages show the case by its name.
void PrintTo(const HeadingCase& c, std::ostream* out) {
    *out << c.name;
}

class VehicleHeadingTest : public VehicleFollowCameraTest,
                           public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(VehicleHeadingTest, FollowsTheHeadingOnlyNotThePitchOrRoll) {
    load(carScene(GetParam().rotation));
    frames(300);
    EXPECT_NEAR(glm::length(cameraPosition() - GetParam().wanted), 0.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(VehicleFollowCamera, VehicleHeadingTest,
                         ::testing::Values(HeadingCase{"East", "[0, 90, 0]", {-6.f, 2.5f, 0.f}},
                                           HeadingCase{"EastNoseUp", "[-40, 90, 0]", {-6.f, 2.5f, 0.f}},
                                           HeadingCase{"SouthRolled", "[0, 180, 30]", {0.f, 2.5f, 6.f}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ObstacleCase {
    const char* name;
    float face;         // the wall's near face behind the car
    int layer;          // the wall's
    const char* fields; // of the camera
    float reach;        // from the look point towards the wanted point; 0: not pulled in
    bool trigger = false;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ObstacleCase& c, std::ostream* out) {
    *out << c.name;
}

class VehicleObstacleTest : public VehicleFollowCameraTest,
                            public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(VehicleObstacleTest, PullsInJustInFrontOfAnObstacleOnItsMask) {
    load(carScene("[0, 0, 0]", GetParam().fields,
                  wall(GetParam().face, GetParam().layer, GetParam().trigger)));
    const Vec3 look{0.f, 1.f, 0.f};
    const Vec3 wanted{0.f, 2.5f, -6.f};
    const Vec3 along = glm::normalize(wanted - look);
    // The camera starts beyond the wall: unless minDistance holds it there, it is never behind it.
    object("Camera").transform().setPosition(wanted);
    for (int i = 0; i < 200; ++i) {
        frames(1);
        if (GetParam().reach > 0.f && GetParam().reach < GetParam().face / 6.f * std::sqrt(38.25f)) {
            ASSERT_GT(cameraPosition().z, -GetParam().face) << "frame " << i;
        }
    }
    const Vec3 expected = GetParam().reach > 0.f ? look + along * GetParam().reach : wanted;
    EXPECT_NEAR(glm::length(cameraPosition() - expected), 0.f, 1e-3f);
    EXPECT_TRUE(looksAt(look));
    EXPECT_TRUE(log.errors().empty());
}

// The line from the look point (0, 1, 0) to (0, 2.5, -6) has length sqrt(38.25); it meets a face
// `f` behind the car after f / 6 of it, and the camera stops 0.2 short of that.
const float lineLength = std::sqrt(38.25f);
INSTANTIATE_TEST_SUITE_P(
    VehicleFollowCamera, VehicleObstacleTest,
    ::testing::Values(ObstacleCase{"Default", 3.f, 0, "", 3.f / 6.f * lineLength - 0.2f},
                      ObstacleCase{"IgnoreRaysIsNotOnTheDefaultMask", 3.f, 2, "", 0.f},
                      ObstacleCase{"OffTheMask", 3.f, 0, R"(, "obstacleMask": 256)", 0.f},
                      ObstacleCase{"OnACustomMask", 3.f, 8, R"(, "obstacleMask": 256)",
                                   3.f / 6.f * lineLength - 0.2f},
                      // Closer than minDistance + 0.2: held at minDistance.
                      ObstacleCase{"TooCloseHeldAtMinDistance", 2.05f, 0, R"(, "minDistance": 2.5)", 2.5f},
                      ObstacleCase{"EmptyMask", 3.f, 0, R"(, "obstacleMask": 0)", 0.f},
                      // A trigger volume (the sky switch slabs) hides nothing.
                      ObstacleCase{"TriggerVolume", 3.f, 0, "", 0.f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleFollowCameraTest, TheCarsOwnPartsAreSeenThroughAndTheCameraEasesOutWhenTheLineClears) {
    // A spoiler on the car's back that the line of sight passes through, then a wall behind it.
    load(R"({"objects": [
      {"id": 1, "name": "Camera", "position": [0, 2.5, -6], "components": [{"type": "VehicleFollowCamera", "target": "#2"}]},
      {"id": 2, "name": "Car", "components": [{"type": "RigidBody", "useGravity": false},
                                              {"type": "BoxCollider", "size": [2, 1, 4]}],
       "children": [{"name": "Spoiler", "position": [0, 1.6, -1.8],
                     "components": [{"type": "BoxCollider", "size": [2, 0.4, 0.4]}]}]})" +
         wall(3.f) + "]}");
    const Vec3 look{0.f, 1.f, 0.f};
    const Vec3 wanted{0.f, 2.5f, -6.f};
    const Vec3 along = glm::normalize(wanted - look);
    frames(5);
    EXPECT_NEAR(glm::length(cameraPosition() - (look + along * (3.f / 6.f * std::sqrt(38.25f) - 0.2f))), 0.f,
                1e-3f)
        << "stopped by the wall, not by the spoiler";
    object("Wall").setActive(false);
    frames(1);
    const float before = glm::length(cameraPosition() - wanted);
    EXPECT_GT(before, 1.f) << "no jump back out";
    frames(200);
    EXPECT_NEAR(glm::length(cameraPosition() - wanted), 0.f, 1e-3f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(VehicleFollowCameraTest, SwitchedOffOrWithoutATargetItStaysWhereItIs) {
    load(carScene("[0, 0, 0]"));
    auto& follow = *object("Camera").getComponent<VehicleFollowCamera>();
    follow.setEnabled(false);
    frames(20);
    EXPECT_EQ(cameraPosition(), Vec3(20.f, 10.f, 20.f));
    follow.setEnabled(true);
    follow.target = nullptr;
    frames(20);
    EXPECT_EQ(cameraPosition(), Vec3(20.f, 10.f, 20.f));
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
