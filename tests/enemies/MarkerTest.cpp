#include "enemies/BeeEnemyTarget.h"
#include "enemies/EnemyShootingTarget.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// The camera stands 10 units behind the player on the same height, so the bee's ray (from one unit
// above the player, across the camera's line of sight turned a quarter about z) runs straight
// along +z: through a building at z 10, an enemy at z 20 and a plain wall at z 40.
const char* const beeScene = R"({"objects": [
  {"id": 1, "name": "Cam", "tag": "MainCamera", "position": [0, 60, -10], "components": [{"type": "Camera"}]},
  {"id": 2, "name": "Bee", "position": [0, 60, 0]},
  {"id": 3, "name": "Building", "tag": "Building", "position": [0, 61, 10],
   "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
  {"id": 4, "name": "0", "tag": "Enemy", "position": [0, 61, 20], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
  {"id": 5, "name": "Wall", "position": [0, 61, 40], "components": [{"type": "BoxCollider", "size": [10, 10, 1]}]},
  {"id": 6, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 7, "name": "Marker", "active": false, "components": [{"type": "Image"}]}]},
  {"id": 8, "name": "Finder", "components": [{"type": "BeeEnemyTarget", "player": "#2", "Image": "#7", "cam": "#1:Camera"}]}
]})";

class BeeEnemyTargetTest : public ::testing::Test {
protected:
    void SetUp() override { loadSceneText(world, beeScene, dir); }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    BeeEnemyTarget& finder() { return *object("Finder").getComponent<BeeEnemyTarget>(); }
    bool markerShown() { return object("Canvas/Marker").activeSelf(); }
    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(BeeEnemyTargetTest, ABuildingHidesTheMarkerAnEnemyShowsItOverTheEnemyAndADeadEnemyHidesItAgain) {
    world.tick(1.f / 30.f);
    EXPECT_EQ(finder().CurrentTarget.get(), &object("0")) << "the first enemy found before the first frame";
    EXPECT_FALSE(markerShown()) << "the building is in the way";

    object("Building").setActive(false);
    world.tick(1.f / 30.f);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(finder().temp.get(), &object("0"));
    // Straight ahead of the camera: the marker sits on the canvas's vertical centre line, its z the depth.
    const Vec3 marker = object("Canvas/Marker").transform().position();
    EXPECT_NEAR(marker.x, 0.f, 1e-3f);
    EXPECT_GT(marker.y, 0.f) << "the enemy stands a little above the camera";
    EXPECT_NEAR(marker.z, 30.f, 1e-3f);

    // The enemy dies (deactivated): the ray now reaches the wall, and the marker goes.
    object("0").setActive(false);
    world.tick(1.f / 30.f);
    EXPECT_FALSE(markerShown());
    EXPECT_EQ(finder().CurrentTarget.get(), &object("0")) << "kept until the ray hits another enemy";
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(BeeEnemyTargetTest, ADestroyedTargetHidesTheMarkerWhatTheRayMeetsAfterwards) {
    object("Building").setActive(false);
    world.tick(1.f / 30.f);
    ASSERT_TRUE(markerShown());
    world.destroy(object("0"));
    object("Wall").setActive(false); // and the ray then meets nothing at all
    world.tick(1.f / 30.f);
    world.tick(1.f / 30.f);
    EXPECT_FALSE(finder().CurrentTarget);
    EXPECT_FALSE(markerShown());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(BeeEnemyTargetTest, ARayThatHitsNothingLeavesTheMarkerWhereItWas) {
    object("Building").setActive(false);
    world.tick(1.f / 30.f);
    const Vec3 placed = object("Canvas/Marker").transform().position();
    for (const char* gone : {"0", "Wall"})
        object(gone).setActive(false);
    object("Bee").transform().setPosition({0, 60, 5});
    world.tick(1.f / 30.f);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(object("Canvas/Marker").transform().position(), placed);
}

TEST(EnemyShootingTargetTest, SwitchesItselfOffOutOfViewAndOnInView) {
    TempDir dir;
    World world;
    LogCapture log;
    loadSceneText(world, R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Target", "position": [0, 0, 10],
       "components": [{"type": "MeshRenderer", "mesh": "cube"}, {"type": "EnemyShootingTarget"}]}]})",
                  dir);
    world.tick(1.f / 30.f);
    auto& target = *objectAt(world, "Target").getComponent<EnemyShootingTarget>();
    objectAt(world, "Target").transform().setPosition({0, 0, -10});
    world.tick(1.f / 30.f);
    EXPECT_FALSE(target.enabled());
    objectAt(world, "Target").transform().setPosition({0, 0, 10});
    world.tick(1.f / 30.f);
    EXPECT_TRUE(target.enabled());
    EXPECT_THAT(log.messages(), ::testing::ElementsAre("test", "show honi chaye", "band ho jani chaye image",
                                                       "show honi chaye"));
}

} // namespace
