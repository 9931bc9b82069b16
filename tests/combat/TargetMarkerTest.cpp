/*
 * Checks which enemy the target marker lands on when several are active, and what it does once
 * none is left. The test loads one small scene, runs a single frame after each change, and
 * compares the marker's position with the screen point that the scene's own camera computes for a
 * named enemy.
 */
#include "combat/TargetController.h"
#include "platform/render/Camera.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// The marker ends each frame on the screen point of the last active enemy in scene order.
const char* markerScene = R"({"objects": [
  {"id": 1, "name": "Camera", "position": [0, 2, -10], "components": [{"type": "Camera"}]},
  {"id": 2, "name": "Marker", "position": [7, 7, 7], "components": [{"type": "TargetController", "cam": "#1:Camera"}]},
  {"id": 10, "name": "First", "tag": "Enemy", "position": [-3, 0, 5]},
  {"id": 11, "name": "Middle", "tag": "Enemy", "position": [0, 1, 8]},
  {"id": 12, "name": "Last", "tag": "Enemy", "position": [4, 2, 12]}
]})";

class TargetMarkerTest : public ::testing::Test {
protected:
    World world;
    TempDir dir;
    GameObject& object(const char* name) { return *world.find(name); }
    Vec3 markerAt() { return object("Marker").transform().position(); }
    Vec3 screenPointOf(const char* name) {
        return object("Camera").getComponent<Camera>()->worldToScreenPoint(
            object(name).transform().position());
    }
};

TEST_F(TargetMarkerTest, TheMarkerEndsOnTheLastActiveEnemyAndStaysPutWithoutAny) {
    loadSceneText(world, markerScene, dir);
    runFrames(world, 1);
    // The marker starts at (7, 7, 7), so a match shows that it was moved. Both sides come from the
    // camera's projection of the same point, which is why exact equality can be asked for.
    EXPECT_EQ(markerAt(), screenPointOf("Last"));
    object("Last").setActive(false);
    runFrames(world, 1);
    EXPECT_EQ(markerAt(), screenPointOf("Middle"));
    const Vec3 before = markerAt();
    object("First").setActive(false);
    object("Middle").setActive(false);
    runFrames(world, 1);
    EXPECT_EQ(markerAt(), before);
    EXPECT_EQ(object("Marker").getComponent<TargetController>()->TargetList.size(), 0u);
}

} // namespace
