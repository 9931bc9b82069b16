#include "platform/navigation/NavMeshAgent.h"

#include "platform/navigation/NavMesh.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

// A 40 x 40 floor with its top at y = 0, a wall across the middle with a gap at its east end, and
// a raised island (top at y = 5) that no ramp reaches.
const char* courtyard = R"({
  "settings": {"navigation": {"agentRadius": 0.4, "cellSize": 0.25, "cellHeight": 0.2}},
  "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Wall", "position": [-4, 2, 0], "components": [{"type": "BoxCollider", "size": [32, 4, 1]}]},
    {"name": "Island", "position": [0, 2.5, 50], "components": [{"type": "BoxCollider", "size": [6, 5, 6]}]},
    {"name": "Walker", "position": [0, 0, -10], "components": [{"type": "NavMeshAgent", "speed": 6, "acceleration": 20}]}
  ]})";

class NavMeshAgentTest : public ::testing::Test {
protected:
    void load(const std::string& json) { loadSceneText(world, json, dir); }
    NavMeshAgent& agent(const char* name = "Walker") {
        return *objectAt(world, name).getComponent<NavMeshAgent>();
    }
    void run(float seconds) { runFrames(world, static_cast<int>(seconds * 60.f)); }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(NavMeshAgentTest, WalksRoundTheWallToItsDestinationAndStops) {
    load(courtyard);
    NavMeshAgent& walker = agent();
    ASSERT_TRUE(walker.isOnNavMesh());
    ASSERT_TRUE(walker.setDestination({0.f, 0.f, 10.f}));
    bool wentRound = false;
    for (int frame = 0; frame < 600; ++frame) {
        world.tick(1.f / 60.f);
        const Vec3 at = walker.transform().position();
        // The wall spans x -20..12 at z 0: crossing it means going through the gap.
        if (std::abs(at.z) < 0.6f) wentRound = wentRound || at.x > 12.f;
        EXPECT_FALSE(std::abs(at.z) < 0.4f && at.x < 11.5f) << "walked through the wall at frame " << frame;
    }
    EXPECT_TRUE(wentRound);
    EXPECT_LT(glm::distance(walker.transform().position(), Vec3(0.f, 0.f, 10.f)), 0.5f);
    EXPECT_LT(glm::length(walker.velocity()), 0.2f);
    EXPECT_LT(walker.remainingDistance(), 0.5f);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(NavMeshAgentTest, StoppedAgentHoldsItsPathAndGoesOnWhenReleased) {
    load(courtyard);
    NavMeshAgent& walker = agent();
    walker.stoppingDistance = 2.f;
    walker.setDestination({15.f, 0.f, -10.f});
    run(0.5f);
    walker.isStopped = true;
    run(1.f);
    const Vec3 held = walker.transform().position();
    run(1.f);
    EXPECT_LT(glm::distance(held, walker.transform().position()), 0.01f);
    EXPECT_TRUE(walker.hasPath());
    walker.isStopped = false;
    run(5.f);
    const float left = glm::distance(walker.transform().position(), Vec3(15.f, 0.f, -10.f));
    EXPECT_GT(left, 1.5f); // it stopped at its stopping distance, not on the point
    EXPECT_LT(left, 2.5f);
}

TEST_F(NavMeshAgentTest, TurnsTowardsWhereItWalksAtItsAngularSpeed) {
    load(courtyard);
    NavMeshAgent& walker = agent();
    walker.angularSpeed = 90.f;
    walker.setDestination({15.f, 0.f, -10.f}); // due +x; it faces +z
    run(0.5f);
    const float yaw = walker.transform().eulerAngles().y;
    EXPECT_GT(yaw, 20.f);
    EXPECT_LT(yaw, 60.f); // at most 45 degrees in half a second, minus the start-up
    run(2.f);
    EXPECT_NEAR(walker.transform().eulerAngles().y, 90.f, 2.f);
}

TEST_F(NavMeshAgentTest, UnreachableDestinationLogsOneLineAndTheAgentStands) {
    load(courtyard);
    NavMeshAgent& walker = agent();
    const Vec3 start = walker.transform().position();
    for (int frame = 0; frame < 120; ++frame) {
        walker.setDestination({0.f, 5.f, 50.f}); // the island's top: on the mesh, but no way up
        world.tick(1.f / 60.f);
    }
    EXPECT_EQ(log.warnings().size(), 1u);
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_NE(log.warnings()[0].find("\"Walker\": cannot reach (0.00, 5.00, 50.00)"), std::string::npos)
        << log.warnings()[0];
    EXPECT_LT(glm::distance(start, walker.transform().position()), 1.f);
    EXPECT_TRUE(log.errors().empty());

    // After a destination that works, the next unreachable one reports again.
    log.clear();
    EXPECT_TRUE(walker.setDestination({5.f, 0.f, -5.f}));
    run(0.2f);
    EXPECT_FALSE(walker.setDestination({0.f, 30.f, 0.f})); // in the air, far from any mesh
    EXPECT_FALSE(walker.hasPath());
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST_F(NavMeshAgentTest, AgentOffTheMeshLogsOnceAndStandsUntilWarpedOn) {
    load(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Lost", "position": [0, 20, 0], "components": [{"type": "NavMeshAgent"}]}
    ]})");
    NavMeshAgent& lost = agent("Lost");
    EXPECT_FALSE(lost.setDestination({5.f, 0.f, 5.f}));
    run(1.f);
    EXPECT_FALSE(lost.isOnNavMesh());
    EXPECT_EQ(lost.transform().position(), Vec3(0.f, 20.f, 0.f));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("NavMeshAgent on \"Lost\": not on the navigation mesh"),
              std::string::npos);

    lost.warp({1.f, 0.3f, 1.f});
    EXPECT_TRUE(lost.isOnNavMesh());
    EXPECT_NEAR(lost.transform().position().y, 0.f, 0.3f);
    EXPECT_TRUE(lost.setDestination({5.f, 0.f, 5.f}));
    run(3.f);
    EXPECT_LT(glm::distance(lost.transform().position(), Vec3(5.f, 0.f, 5.f)), 0.5f);
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(NavMeshAgentTest, InsideOfASolidBoxIsNotWalkableButItsRoofIs) {
    load(courtyard);
    // The wall is 4 high: inside it an agent of height 2 would fit if the box were hollow.
    EXPECT_FALSE(NavMesh::samplePosition({-4.f, 0.f, 0.f}, 0.3f));
    auto roof = NavMesh::samplePosition({0.f, 5.f, 50.f}, 0.5f);
    ASSERT_TRUE(roof);
    EXPECT_NEAR(roof->y, 5.f, 0.3f);
    auto floor = NavMesh::samplePosition({3.f, 1.f, 3.f}, 1.5f);
    ASSERT_TRUE(floor);
    EXPECT_NEAR(floor->y, 0.f, 0.3f);
    EXPECT_FALSE(NavMesh::samplePosition({3.f, 1.f, 3.f}, 0.5f)); // a metre above: beyond 0.5
}

struct BadSettingsCase {
    const char* settings;
    const char* reason;
};

// Test names and failure messages show the case by its settings.
void PrintTo(const BadSettingsCase& c, std::ostream* out) {
    *out << c.settings;
}

class NavMeshBadSettingsTest : public NavMeshAgentTest,
                               public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(NavMeshBadSettingsTest, OneLineNamesTheSceneAndReasonAndAgentsStand) {
    load(std::string(R"({"settings": )") + GetParam().settings + R"(, "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Walker", "components": [{"type": "NavMeshAgent"}]},
      {"name": "Other", "position": [2, 0, 0], "components": [{"type": "NavMeshAgent"}]}
    ]})");
    EXPECT_FALSE(agent().setDestination({5.f, 0.f, 5.f}));
    run(0.5f);
    const auto errors = log.errors();
    ASSERT_GE(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scene.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];
    size_t meshLines = 0;
    for (const std::string& line : errors)
        meshLines += line.find("no navigation mesh") != std::string::npos;
    EXPECT_EQ(meshLines, 1u); // built once per load, not per agent
    EXPECT_EQ(agent().transform().position(), Vec3(0.f));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NavMeshBadSettingsTest,
    ::testing::Values(
        BadSettingsCase{R"({"navigation": {"cellSize": 0}})", "\"cellSize\" must be a positive number"},
        BadSettingsCase{R"({"navigation": {"agentRadius": "big"}})", "\"agentRadius\" must be"},
        BadSettingsCase{R"({"navigation": {"agentHeigth": 2}})", "unknown navigation setting"},
        BadSettingsCase{R"({"navigation": {"agentRadius": 30}})", "no place in the scene is walkable"},
        BadSettingsCase{R"({"navigation": {"cellSize": 0.001}})", "too large"}));

TEST_F(NavMeshAgentTest, MeshIsBuiltOncePerSceneLoad) {
    load(courtyard);
    NavMesh& mesh = world.system<NavMesh>();
    ASSERT_TRUE(mesh.hasMesh());
    const int polygons = mesh.polygonCount();
    // Moving static geometry afterwards (a level root switched on) does not rebuild.
    objectAt(world, "Wall").transform().setPosition({100.f, 0.f, 100.f});
    run(0.2f);
    EXPECT_EQ(mesh.polygonCount(), polygons);
    EXPECT_FALSE(NavMesh::samplePosition({-4.f, 0.f, 0.f}, 0.3f));
    // A new load builds from the new scene.
    load(
        R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
    EXPECT_TRUE(NavMesh::samplePosition({-4.f, 0.f, 0.f}, 0.3f));
}

// The crowd starts small and grows as agents join; the agents already walking go on to where they
// were going, and beyond the scene's "maxAgents" the ones that do not fit say so and stand.
struct CrowdCase {
    int maxAgents;
    int capacity; // the crowd's once every agent has asked to join
    int placed;   // agents on the mesh then
};

void PrintTo(const CrowdCase& c, std::ostream* out) {
    *out << "maxAgents " << c.maxAgents;
}

class NavMeshCrowdTest : public NavMeshAgentTest, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(NavMeshCrowdTest, GrowsAsAgentsJoinAndTheWalkingGoOn) {
    constexpr int walking = 20, joining = 80;
    std::string scene = R"({"settings": {"navigation": {"agentRadius": 0.4, "maxAgents": )" +
                        std::to_string(GetParam().maxAgents) + R"(}}, "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]})";
    for (int i = 0; i < walking + joining; ++i) {
        const int x = -27 + 3 * (i % 19), z = -27 + 5 * (i / 19);
        scene += ",\n {\"name\": \"a" + std::to_string(i) +
                 "\", \"active\": " + (i < walking ? "true" : "false") + ", \"position\": [" +
                 std::to_string(x) + ", 0, " + std::to_string(z) +
                 R"(], "components": [{"type": "NavMeshAgent", "speed": 3, "acceleration": 20}]})";
    }
    load(scene + "]}");
    NavMesh& mesh = world.system<NavMesh>();
    EXPECT_EQ(mesh.crowdCapacity(), std::min(GetParam().maxAgents, 32));
    const auto at = [&](int i) -> NavMeshAgent& { return agent(("a" + std::to_string(i)).c_str()); };
    for (int i = 0; i < walking; ++i)
        ASSERT_TRUE(at(i).setDestination(at(i).transform().position() + Vec3(0.f, 0.f, 2.f)));
    run(0.3f);

    for (int i = walking; i < walking + joining; ++i)
        objectAt(world, ("a" + std::to_string(i)).c_str()).setActive(true);
    run(3.f);
    EXPECT_EQ(mesh.crowdCapacity(), GetParam().capacity);
    int placed = 0;
    for (int i = 0; i < walking + joining; ++i)
        placed += at(i).isOnNavMesh();
    EXPECT_EQ(placed, GetParam().placed);
    for (int i = 0; i < walking; ++i) {
        const Vec3 start(-27 + 3 * (i % 19), 0.f, -27 + 5 * (i / 19));
        EXPECT_LT(glm::distance(at(i).transform().position(), start + Vec3(0.f, 0.f, 2.f)), 0.5f)
            << "agent " << i;
    }
    // One line for a full crowd, however many agents go on asking to join.
    const bool full = GetParam().placed < walking + joining;
    ASSERT_EQ(log.errors().size(), full ? 1u : 0u);
    if (full) {
        EXPECT_NE(log.errors()[0].find("more than " + std::to_string(GetParam().maxAgents) + " agents"),
                  std::string::npos)
            << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("\"a40\""), std::string::npos) << log.errors()[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Capacity, NavMeshCrowdTest,
                         ::testing::Values(CrowdCase{1024, 128, 100}, CrowdCase{100, 100, 100},
                                           CrowdCase{40, 40, 40}),
                         [](const auto& info) { return "maxAgents" + std::to_string(info.param.maxAgents); });

} // namespace
