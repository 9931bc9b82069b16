/*
 * Checks how a cut-scene enemy fires and how a gunner passes from its cut-scene to its own
 * control. Before each test SetUp loads one scene and runs a frame; the tests then call the
 * components directly and read back the weapon's request or the enabled flags.
 */
#include "enemies/EnemyContoller.h"
#include "enemies/TimeLineEnemyAnimation.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/cutscene/SignalReceiver.h"
#include "platform/weapon/Weapon.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A cut-scene enemy with its clip and gun, and a gunner held by its cut-scene until handed over.
const char* const scene = R"({"objects": [
  {"id": 1, "name": "Actor", "components": [
    {"type": "ClipAnimation", "playAutomatically": false, "clips": [{"name": "TimelineEnemy1", "length": 2}]},
    {"type": "TimeLineEnemyAnimation", "weapon": "#2:Weapon"}],
   "children": [{"id": 2, "name": "Gun", "components": [{"type": "Weapon", "muzzle": "#3", "range": 5}],
                 "children": [{"id": 3, "name": "Muzzle"}]}]},
  {"id": 10, "name": "Gunner", "components": [{"type": "EnemyContoller", "enabled": false}],
   "children": [{"id": 11, "name": "Rig", "components": [{"type": "SignalReceiver"}]}]}
]})";

class CutsceneGunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadSceneText(world, scene, dir);
        world.tick(0.1f);
    }
    Weapon& gun() { return *objectAt(world, "Actor/Gun").getComponent<Weapon>(); }
    TimeLineEnemyAnimation& actor() {
        return *objectAt(world, "Actor").getComponent<TimeLineEnemyAnimation>();
    }
    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(CutsceneGunnerTest, ABurstLastsOneSecondAndASecondShotWithinItEndsWithTheFirst) {
    actor().fireAnim();
    EXPECT_EQ(objectAt(world, "Actor").getComponent<ClipAnimation>()->playingClip(), "TimelineEnemy1");
    // Each shot asks for its own stop one second later: shots at 0 and 0.5 s have stops due at 1.0
    // and 1.5 s. At 0.9 s the gun still fires; by 1.1 s the first stop has ended both bursts.
    actor().shoot();
    EXPECT_TRUE(gun().fireRequest);
    runFrames(world, 5, 0.1f); // 0.5 s
    actor().shoot();
    runFrames(world, 4, 0.1f); // 0.9 s after the first
    EXPECT_TRUE(gun().fireRequest);
    runFrames(world, 2, 0.1f); // the first DontFire is due
    EXPECT_FALSE(gun().fireRequest) << "the first delayed stop ends the second burst early";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(CutsceneGunnerTest, HandingTheGunnerOverSwitchesItOnAndItsCutsceneReceiverOff) {
    auto& gunner = *objectAt(world, "Gunner").getComponent<EnemyContoller>();
    // The receiver sits on a child, so the hand-over has to reach below the gunner's own object.
    // No frame runs before the checks: both switches happen inside the call.
    auto& receiver = *objectAt(world, "Gunner/Rig").getComponent<SignalReceiver>();
    gunner.EnableEnemyAI();
    EXPECT_TRUE(gunner.enabled());
    EXPECT_FALSE(receiver.enabled());
}

} // namespace
