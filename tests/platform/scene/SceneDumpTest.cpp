/*
 * Checks that the JSON made by dumpScene shows the state of a running world and not just what its
 * scene file says. The fixture loads one crate, and its test changes physics, animator, routines
 * and delayed calls between two ticks, then compares the dump with values worked out from the tick
 * lengths. The second test loads a level from the source tree, runs it for one second and compares
 * the dump with the live agent.
 */
#include "platform/scene/SceneDump.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using nlohmann::json;
using testing_support::objectAt;

// Nothing sets "shake", so the animator stays in Idle, while "kick" has no transition to use it
// up. Gravity is off so that falling does not add to the velocity the test sets.
const char* movingScene = R"({"name": "Moving", "objects": [
  {"name": "Crate", "scale": [2, 1, 0.5], "components": [
    {"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false},
    {"type": "Animator", "controller": {
      "states": [{"name": "Idle", "loop": true}, {"name": "Open", "length": 2}],
      "parameters": [{"name": "locked", "type": "bool", "default": true}, {"name": "kick", "type": "trigger"},
                     {"name": "shake", "type": "trigger"}],
      "transitions": [{"from": "Idle", "to": "Open", "conditions": ["shake"]}]}},
    {"type": "Recorder", "label": "C"}]}
]})";

class SceneDumpTest : public testing::Test {
protected:
    void SetUp() override { testing_support::loadSceneText(world, movingScene, dir); }

    json component(const json& dump, const std::string& type) {
        for (const json& c : dump["objects"][0]["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no " + type);
    }

    testing_support::TempDir dir;
    World world;
};

TEST_F(SceneDumpTest, ShowsScaleVelocitiesAnimatorStateSchedulesAndTheClock) {
    GameObject& crate = objectAt(world, "Crate");
    auto& recorder = *crate.getComponent<testing_support::Recorder>();
    auto& animator = *crate.getComponent<Animator>();
    world.tick(1.f / 30.f);
    crate.getComponent<RigidBody>()->setVelocity({1.f, 0.f, 0.f});
    crate.getComponent<RigidBody>()->setAngularVelocity({0.f, 2.f, 0.f});
    animator.setTrigger("kick");
    animator.setBool("locked", false);
    // Called through the class info, the routine is known by its name; started directly, it has
    // none. The dump counts both but lists one name, hence a count of 2 with just "Wait".
    recorder.classInfo().findMethod("Wait")->call(recorder, Arg(5.f));
    recorder.startRoutine(recorder.Wait(5.f)); // started without a name
    recorder.invoke("Ping", 2.f);
    recorder.invokeRepeating("Ping", 1.f, 0.5f);
    // The scale is halved between the ticks, so game time is 1/30 + 0.5/30 = 0.05 while unscaled
    // time is 2/30. Idle has played for the same 0.05 seconds, which gives its normalizedTime
    // below. The delayed calls were made after the first tick, so their delays count from 1/30.
    world.clock().setTimeScale(0.5f);
    world.tick(1.f / 30.f);

    const json dump = dumpScene(world);
    EXPECT_EQ(dump["frameCount"], 2);
    EXPECT_NEAR(dump["time"].get<double>(), 1 / 30.0 + 0.5 / 30.0, 1e-6);
    EXPECT_NEAR(dump["unscaledTime"].get<double>(), 2 / 30.0, 1e-6);
    EXPECT_EQ(dump["objects"][0]["localScale"], json::parse("[2.0, 1.0, 0.5]"));

    const json body = component(dump, "RigidBody");
    EXPECT_NEAR(body["velocity"][0].get<double>(), 1.0, 1e-3);
    EXPECT_NEAR(body["angularVelocity"][1].get<double>(), 2.0, 0.01);

    // The trigger that no transition waits for stays set; the bool reads as set.
    EXPECT_EQ(component(dump, "Animator")["animator"], json::parse(R"({"state": "Idle", "nextState": null,
        "normalizedTime": 0.05, "parameters": {"locked": false}, "pendingTriggers": ["kick"]})"));

    const json schedules = component(dump, "Recorder");
    EXPECT_EQ(schedules["routines"], json::parse(R"({"count": 2, "names": ["Wait"]})"));
    ASSERT_EQ(schedules["invokes"].size(), 2u);
    // Calls are listed in the order they were made and not by due time: the one with a delay of 2
    // seconds stands before the repeating one with a delay of 1.
    EXPECT_EQ(schedules["invokes"][0]["method"], "Ping");
    EXPECT_NEAR(schedules["invokes"][0]["due"].get<double>(), 1 / 30.0 + 2.0, 1e-6);
    EXPECT_FALSE(schedules["invokes"][0].contains("interval"));
    EXPECT_EQ(schedules["invokes"][1]["interval"], 0.5);
    // Without routines or delayed calls a behaviour shows neither key.
    EXPECT_FALSE(component(dump, "Animator").contains("routines"));
    EXPECT_FALSE(component(dump, "Animator").contains("invokes"));
}

// The harbour's waypoint gunner, walking: its agent's destination is its waypoint, its robot plays
// the walking clip.
TEST(SceneDumpLevelTest, ShowsEachAgentsDestinationAndTheClipEachClipAnimationPlays) {
    World world;
    world.settings().setInt("CurrLevel", 1);
    world.scenes().setDataRoot(testing_support::sourceDir());
    world.scenes().loadNow(1);
    testing_support::runFrames(world, 30, 1.f / 30.f);
    const json dump = dumpScene(world);
    // Both lambdas return references into the JSON they search, so dump must outlive navigation. A
    // missing object or component throws, which fails the test with the name that was sought.
    const auto objectNamed = [&](const std::string& path) -> const json& {
        for (const json& object : dump["objects"])
            if (object["path"] == path) return object;
        throw std::runtime_error("no " + path + " in the dump");
    };
    const auto componentOf = [](const json& object, const std::string& type) -> const json& {
        for (const json& c : object["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no " + type);
    };
    const std::string gunner = "Levels/Level1_Harbour/2";
    const NavMeshAgent& agent = *objectAt(world, gunner).getComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.hasPath());
    const json& navigation = componentOf(objectNamed(gunner), "NavMeshAgent")["navigation"];
    EXPECT_EQ(navigation["destination"], FieldCodec<Vec3>::write(agent.destination()));
    EXPECT_TRUE(navigation["onMesh"].get<bool>());
    EXPECT_GT(navigation["remainingDistance"].get<double>(), 0.0);

    bool walking = false;
    // The robot lies below the gunner, so its path begins with the gunner's path and a slash.
    // Without the slash a path such as Levels/Level1_Harbour/20 would match too.
    for (const json& object : dump["objects"])
        for (const json& c : object["components"])
            if (c["type"] == "ClipAnimation" && object["path"].get<std::string>().starts_with(gunner + "/"))
                walking = c["clip"]["playing"] == "walkforward";
    EXPECT_TRUE(walking) << "the gunner's robot plays its walking clip";
}

} // namespace
} // namespace engine
