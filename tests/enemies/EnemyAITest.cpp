/*
 * Steps one soldier through patrol, chase, attack, death and a missing player, on a generated
 * scene with navigation and physics. soldierScene builds the JSON, and load puts it in the world
 * and runs the first frame. The tests then move the player or deal damage, advance at 30 frames a
 * second and judge by the soldier's public state, its position and the number of shell copies. The
 * player starts 200 units away, so the soldier begins on patrol.
 */
#include "enemies/EnemyAI.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/RigidBody.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A 40 x 40 floor (top at y 0) ending at x 20, a soldier near its east edge, the player's collider
// (layer "Player") parked far off, and the soldier's shell resting on a pad out of the way.
std::string soldierScene(const std::string& extra = "", bool withPlayer = true) {
    // The piece carries its own trailing comma, so the object list stays valid when the player is
    // left out.
    std::string player = withPlayer ? R"(
  {"id": 3, "name": "Player", "layer": 8, "position": [0, 1, -200],
   "components": [{"type": "SphereCollider", "radius": 0.5}]},)"
                                    : "";
    // extra lands inside the EnemyAI component, so a non-empty value must begin with a comma.
    return R"({"settings": {"navigation": {"agentRadius": 0.4, "cellSize": 0.25, "cellHeight": 0.2}},
  "objects": [
  {"id": 1, "name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"id": 2, "name": "Pad", "position": [0, -0.5, -200], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},)" +
           player + R"(
  {"id": 4, "name": "Shell", "position": [1, 0.2, -200],
   "components": [{"type": "RigidBody", "mass": 1}, {"type": "SphereCollider", "radius": 0.15}]},
  {"id": 5, "name": "Soldier", "tag": "Enemy", "layer": 9, "position": [16, 0, 0], "components": [
    {"type": "NavMeshAgent", "speed": 4, "acceleration": 20},
    {"type": "RigidBody", "isKinematic": true},
    {"type": "CapsuleCollider", "radius": 0.4, "height": 1.6, "center": [0, 1, 0]},
    {"type": "EnemyAI", "whatIsGround": ["Default"], "whatIsPlayer": ["Player"], "health": 30,
     "walkPointRange": 10, "timeBetweenAttacks": 1, "projectile": "#4", "sightRange": 20, "attackRange": 8)" +
           extra + R"(}]}
]})";
}

class EnemyAITest : public ::testing::Test {
protected:
    void load(const std::string& json) {
        loadSceneText(world, json, dir);
        world.tick(frame);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    EnemyAI& soldier() { return *object("Soldier").getComponent<EnemyAI>(); }
    Vec3 soldierAt() { return object("Soldier").transform().position(); }
    void placePlayer(const Vec3& at) { object("Player").transform().setPosition(at); }
    // Counts scene roots with the exact name. The result is unsigned, so the original must still
    // exist, or 0 - 1 wraps to a huge number.
    size_t shells() {
        size_t count = 0;
        for (const auto& root : world.roots())
            count += root->name() == "Shell";
        return count - 1; // the original on its pad
    }
    void run(float seconds) { runFrames(world, static_cast<int>(seconds / frame + 0.5f), frame); }

    static constexpr float frame = 1.f / 30.f;
    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(EnemyAITest, PatrolsFromGroundPointToGroundPointNearWhereItStandsAndNeverOverTheEdge) {
    load(soldierScene());
    std::vector<Vec3> points;
    // Where the soldier stood on the last frame without a walk point, taken as the centre from
    // which the next one is drawn.
    Vec3 drawnFrom = soldierAt();
    for (int i = 0; i < 30 * 40; ++i) {
        const bool wasSet = soldier().walkPointSet;
        world.tick(frame);
        // A point is new if the flag has just come on, or if the value changed while the flag
        // stayed on.
        if (soldier().walkPointSet && (!wasSet || points.empty() || soldier().walkPoint != points.back())) {
            const Vec3 p = soldier().walkPoint;
            // From x 16 with a range of 10 a draw can reach 26, past the floor's end at 20.
            EXPECT_LE(p.x, 20.f) << "a walk point with no ground below it was taken";
            EXPECT_LE(std::abs(p.x - drawnFrom.x), 10.f + 0.5f);
            EXPECT_LE(std::abs(p.z - drawnFrom.z), 10.f + 0.5f);
            points.push_back(p);
        }
        if (!soldier().walkPointSet) drawnFrom = soldierAt();
    }
    EXPECT_GE(points.size(), 3u) << "it walks from point to point, not a fixed route";
    EXPECT_GT(glm::distance(soldierAt(), Vec3(16, 0, 0)), 1.f);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(EnemyAITest, RunsAtThePlayerInSightStopsAndLobsAShellEveryPauseWithinReach) {
    load(soldierScene());
    placePlayer({0, 1, 0}); // 16 away: in sight, out of reach
    world.tick(frame);
    EXPECT_TRUE(soldier().playerInSightRange);
    EXPECT_FALSE(soldier().playerInAttackRange);
    EXPECT_LT(glm::distance(soldier().agent->destination(), Vec3(0, 0, 0)), 1.5f)
        << "chases in the same frame";

    // It closes in until the player is within reach, then stops, faces it and fires; one shell per
    // pause while the player stays.
    std::vector<float> shotTimes;
    Vec3 stoppedAt{0.f};
    // 8 s in all: closing from 16 to 8 at speed 4 takes about 2 s, which leaves room for at least
    // five shots at one a second.
    for (int i = 0; i < 30 * 8; ++i) {
        const size_t before = shells();
        world.tick(frame);
        if (shells() == before) continue;
        shotTimes.push_back(Time::time());
        if (shotTimes.size() > 1) continue;
        EXPECT_TRUE(soldier().playerInAttackRange);
        stoppedAt = soldierAt();
        // 0.99 allows about 8 degrees, enough for the rise from the soldier's feet to the player's
        // centre one unit higher.
        const Vec3 toPlayer = glm::normalize(Vec3(0, 1, 0) - stoppedAt);
        EXPECT_GT(glm::dot(object("Soldier").transform().forward(), toPlayer), 0.99f)
            << "it faces the player";
        // Thrown forward and up: an arc.
        const RigidBody* shell = world.roots().back()->getComponent<RigidBody>();
        ASSERT_NE(shell, nullptr);
        const Vec3 v = shell->velocity();
        EXPECT_GT(glm::dot(Vec3(v.x, 0, v.z), glm::normalize(Vec3(toPlayer.x, 0, toPlayer.z))), 25.f);
        EXPECT_GT(v.y, 6.f);
    }
    ASSERT_GE(shotTimes.size(), 5u);
    // The pause can only end on a frame boundary, so a gap may miss 1 s by one frame.
    for (size_t i = 1; i < shotTimes.size(); ++i)
        EXPECT_NEAR(shotTimes[i] - shotTimes[i - 1], 1.f, frame + 1e-3f) << "shot " << i;
    EXPECT_LT(glm::distance(soldierAt(), stoppedAt), 0.3f) << "it stands while it fires";

    // Leaving the spheres does not cancel the pending reset.
    placePlayer({0, 1, -200});
    run(1.1f);
    EXPECT_FALSE(soldier().alreadyAttacked);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(EnemyAITest, DamageToExactlyZeroRemovesTheSoldierHalfASecondLater) {
    load(soldierScene());
    soldier().TakeDamage(10);
    soldier().TakeDamage(20);
    // Health 30 less 10 and 20 is exactly 0. The checks at 0.4 and 0.6 s bracket the half second,
    // and object looks the path up afresh each time, throwing once the soldier is gone.
    run(0.4f);
    ASSERT_NO_THROW(object("Soldier"));
    run(0.2f);
    EXPECT_THROW(object("Soldier"), std::runtime_error);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(EnemyAITest, WithoutAPlayerObjectItSaysSoOnceAndPatrols) {
    load(soldierScene("", false));
    run(2.f);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("\"Soldier\""), std::string::npos);
    EXPECT_NE(log.warnings()[0].find("\"Player\""), std::string::npos);
    // The flag can be off between two points, so having moved counts as patrolling too.
    EXPECT_TRUE(soldier().walkPointSet || glm::distance(soldierAt(), Vec3(16, 0, 0)) > 0.5f);
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
