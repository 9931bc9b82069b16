#include "enemies/EnemyAINew.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A sea-floor walker looking at a building 3 m ahead: each physics step its ray notes what it sees
// as a debug line.
const char* const walkerFacingABuilding = R"({"objects": [
  {"id": 1, "name": "Wall", "tag": "Building", "position": [0, 0, 3], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
  {"id": 2, "name": "Walker", "tag": "Enemy", "layer": 9, "components": [{"type": "EnemyAINew", "distance": 10}]}
]})";

class WalkerDebugLinesTest : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { DebugLog::setOn(false); }
    size_t sightings() const { return log.count("Building"); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_P(WalkerDebugLinesTest, TheRaysSightingsAreWrittenOnlyWithDebugLoggingOn) {
    const bool on = GetParam();
    DebugLog::setOn(on);
    loadSceneText(world, walkerFacingABuilding, dir);
    runFrames(world, 6, 1.f / 30.f);
    EXPECT_TRUE(objectAt(world, "Walker").getComponent<EnemyAINew>()->isBuilding);
    // It turns to its first roaming point soon after the start, so only the first steps see the wall.
    if (on)
        EXPECT_GE(sightings(), 1u);
    else
        EXPECT_EQ(sightings(), 0u);
}

INSTANTIATE_TEST_SUITE_P(DebugLogging, WalkerDebugLinesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

} // namespace
