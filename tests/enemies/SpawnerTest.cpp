/*
 * Checks two components that copy a template object into a running scene: one makes copies on a
 * timer while it circles, the other puts one copy on each listed point. Each test loads a small
 * JSON scene through the shared fixture, advances the world by fixed frame steps, then counts
 * scene roots by name and reads transforms and captured log lines. Because the template is itself
 * a root, expected counts include it unless a test subtracts it. Frame steps are chosen so that it
 * is known in which frame a period is reached.
 */
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "support/SceneFixture.h"
#include "support/VectorExpect.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// Scene roots with this name: an original standing at the root plus the copies made of it.
size_t rootsNamed(World& world, const std::string& name) {
    size_t count = 0;
    // Only roots are visited, so a copy parented under another object would not be counted.
    for (const auto& root : world.roots())
        count += root->name() == name;
    return count;
}

class SpawnerTest : public ::testing::Test {
protected:
    void load(const std::string& json) {
        loadSceneText(world, json, dir);
        // Drops whatever loading logged, so the warning and error counts in the tests cover only
        // the frames run afterwards.
        log.clear();
    }
    // Members are destroyed in reverse order, so the directory outlives the world whose scene was
    // loaded with it.
    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(SpawnerTest, CreatesACopyInTheFrameSixSecondsHaveGatheredThenEverySixSecondsWhileItCircles) {
    load(R"({"objects": [
      {"id": 1, "name": "Drone", "position": [500, 0, 0]},
      {"id": 2, "name": "Circler", "position": [0, 61, 0], "components": [{"type": "Spawner", "prefabToSpawn": "#1"}]}]})");
    struct Case {
        int frames;    // quarter-second frames run before the check
        size_t drones; // the original and its copies
    };
    // The cases run on in one world, so their frames add up: 23 frames are 5.75 s, one more makes
    // 6 s and the first copy, and frames 47 and 48 do the same for the second.
    for (const Case& c : {Case{23, 1}, Case{1, 2}, Case{23, 2}, Case{1, 3}}) {
        runFrames(world, c.frames, 0.25f);
        EXPECT_EQ(rootsNamed(world, "Drone"), c.drones) << "after " << Time::time() << " s";
    }
    // 48 frames of 5 degrees: the turn is per frame, not per second.
    EXPECT_NEAR(objectAt(world, "Circler").transform().eulerAngles().y, 240.f, 1e-2f);
    // A copy stands where the spawner stood, unrotated, at its height.
    const GameObject* copy = world.roots().back().get();
    EXPECT_EQ(copy->name(), "Drone");
    EXPECT_FLOAT_EQ(copy->transform().position().y, 61.f);
    expectNear(copy->transform().eulerAngles(), Vec3(0.f), 1e-3f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SpawnerTest, AFrameStepThatDoesNotDivideThePeriodDropsTheExcessAtEachCopy) {
    load(R"({"objects": [
      {"id": 1, "name": "Drone", "position": [500, 0, 0]},
      {"id": 2, "components": [{"type": "Spawner", "prefabToSpawn": "#1", "spawnFrequency": 0.6}]}]})");
    // Quarter-second frames: 0.75 s gathered makes a copy and starts again from 0, so one copy every
    // three frames; carrying the 0.15 s over would make the second copy a frame early.
    std::vector<size_t> copies;
    for (int frame = 0; frame < 9; ++frame) {
        world.tick(0.25f);
        // Subtracts the original, leaving only the copies.
        copies.push_back(rootsNamed(world, "Drone") - 1);
    }
    EXPECT_EQ(copies, (std::vector<size_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
}

TEST_F(SpawnerTest, ItsCircleFollowsTheTimeScaleSoAPauseHoldsItStill) {
    load(R"({"objects": [{"id": 2, "name": "Circler", "components": [{"type": "Spawner"}]}]})");
    struct Case {
        float timeScale;
        float turned; // degrees after ten frames
    };
    for (const Case& c : {Case{0.f, 0.f}, Case{0.5f, 25.f}, Case{1.f, 50.f}}) {
        SCOPED_TRACE(c.timeScale);
        Transform& circler = objectAt(world, "Circler").transform();
        // The same object serves every case, so its place and turn are reset before the next scale
        // is tried.
        circler.setPosition(Vec3(0.f));
        circler.setEulerAngles(Vec3(0.f));
        Time::setTimeScale(c.timeScale);
        runFrames(world, 10, 1.f / 30.f);
        EXPECT_NEAR(circler.eulerAngles().y, c.turned, 1e-3f);
        // Exact equality works because a frame at scale 0 must not move it at all, while any other
        // scale must.
        EXPECT_EQ(glm::length(circler.position()) == 0.f, c.timeScale == 0.f);
    }
    // The scale is set through a static call rather than on this test's world, so it is put back
    // for whatever runs next.
    Time::setTimeScale(1.f);
}

TEST_F(SpawnerTest, StartSpawnMakesOneCopyBeforeTheFirstFrame) {
    load(R"({"objects": [
      {"id": 1, "name": "Drone", "position": [500, 0, 0]},
      {"id": 2, "components": [{"type": "Spawner", "prefabToSpawn": "#1", "spawnOnStart": true}]}]})");
    // A step of 0.01 s is far short of the period, so the second root can only come from the start
    // spawn.
    world.tick(0.01f);
    EXPECT_EQ(rootsNamed(world, "Drone"), 2u);
}

TEST_F(SpawnerTest, WithoutATemplateItStillCirclesCreatesNothingAndSaysSoOnce) {
    load(
        R"({"objects": [{"id": 2, "name": "Circler", "components": [{"type": "Spawner", "spawnFrequency": 1}]}]})");
    const size_t before = world.roots().size();
    // Ten half-second frames make 5 s, so the 1 s period falls due several times, yet only one
    // warning is expected.
    runFrames(world, 10, 0.5f);
    EXPECT_EQ(world.roots().size(), before);
    EXPECT_GT(glm::length(objectAt(world, "Circler").transform().position()), 1.f);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("Circler"), std::string::npos) << log.warnings()[0];
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SpawnerTest, EnemySpawnerPutsOneUnrotatedEnemyOnEachSpawnPoint) {
    load(R"({"objects": [
      {"id": 1, "name": "Grunt", "position": [500, 0, 0], "rotation": [0, 45, 0]},
      {"id": 3, "name": "A", "position": [10, 61, 10], "rotation": [0, 90, 0]},
      {"id": 4, "name": "B", "position": [20, 61, 10]},
      {"id": 5, "components": [{"type": "EnemySpawner", "EnemyPrefab": "#1", "EnemySpawnPoints": ["#3", "#4"]}]}]})");
    runFrames(world, 3);
    ASSERT_EQ(rootsNamed(world, "Grunt"), 3u);
    std::vector<Vec3> places;
    // The original stands at x = 500, so the limit of 100 leaves just the copies. Neither its 45
    // degree turn nor the 90 degrees of point A may show up in them.
    for (const auto& root : world.roots())
        if (root->name() == "Grunt" && root->transform().position().x < 100.f) {
            places.push_back(root->transform().position());
            expectNear(root->transform().eulerAngles(), Vec3(0.f), 1e-3f);
        }
    // Stops the test here on a wrong count, since the next lines index both entries, in the order
    // the points are listed.
    ASSERT_EQ(places.size(), 2u);
    expectNear(places[0], Vec3(10, 61, 10), 1e-4f);
    expectNear(places[1], Vec3(20, 61, 10), 1e-4f);
}

TEST_F(SpawnerTest, EnemySpawnerWithoutATemplateSaysWhichObjectAndTheLevelRunsOn) {
    load(R"({"objects": [{"id": 3, "name": "P"}, {"id": 5, "name": "Pen", "components": [
      {"type": "EnemySpawner", "EnemySpawnPoints": ["#3"]}]}]})");
    runFrames(world, 3);
    ASSERT_EQ(log.warnings().size(), 1u);
    // The quotes are part of the search, so the message has to give the object's name in quotation
    // marks.
    EXPECT_NE(log.warnings()[0].find("\"Pen\""), std::string::npos) << log.warnings()[0];
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
