/*
 * Checks the scenario steps that change or record world state: setting fields, dumping the scene,
 * moving and switching objects, and pushing bodies. A probe component with many kinds of field is
 * registered by name, a scenario parsed from text is played frame by frame on a loaded scene, and
 * the results are read back through reflection, the dump file or the objects themselves. Steps
 * whose target or value proves wrong at run time must throw a SceneError that names the step.
 */
#include "app/Scenario.h"
#include "platform/core/Color.h"
#include "platform/core/Prefab.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/store/SettingsStore.h"
#include "support/BinaryRun.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Calm is 0 and Angry is 1; the steps and the dump use the number, not the name.
enum class Mood { Calm, Angry };

// One field of each kind scene files can give.
class FieldProbe : public engine::Behaviour {
public:
    float speed = 0.f;
    int count = 0;
    bool armed = false;
    Mood mood = Mood::Calm;
    std::string label;
    engine::Vec3 offset{0.f};
    // Held as a quaternion but given and written as Euler angles in degrees: [0, 90, 0] goes in
    // and comes out.
    engine::Quat turn{engine::identityRotation};
    // Three numbers are enough in a step: [1, 0, 0] is written back with an alpha of 1.
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    // A reference to a component: naming the object alone is enough, as the Recorder is then
    // looked up on it.
    engine::Ref<testing_support::Recorder> partner;
    std::vector<float> values;
    std::vector<engine::Ref<engine::GameObject>> points;
    engine::Prefab spawn;

    // The names given here are the ones that steps use after "FieldProbe." and the keys that
    // probeFields returns. A member left out here could not be reached by either.
    static void reflect(engine::ClassBuilder<FieldProbe>& c) {
        c.field("speed", &FieldProbe::speed);
        c.field("count", &FieldProbe::count);
        c.field("armed", &FieldProbe::armed);
        c.field("mood", &FieldProbe::mood);
        c.field("label", &FieldProbe::label);
        c.field("offset", &FieldProbe::offset);
        c.field("turn", &FieldProbe::turn);
        c.field("tint", &FieldProbe::tint);
        c.field("target", &FieldProbe::target);
        c.field("partner", &FieldProbe::partner);
        c.field("values", &FieldProbe::values);
        c.field("points", &FieldProbe::points);
        c.field("spawn", &FieldProbe::spawn);
    }
};

} // namespace

// Scene texts and steps name the class by a string, so it has to be registered under that name.
ENGINE_REGISTER(FieldProbe)

namespace app {
namespace {

using nlohmann::json;
using testing_support::objectAt;

// Ids are given both as numbers and as a string, so that references such as #4 and #other can be
// tried. The ball has gravity off, so its upward speed comes from the steps alone, and Off starts
// inactive so that setActive has something to change.
const char* probeScene = R"({"objects": [
  {"id": 1, "name": "Rig", "children": [{"id": 2, "name": "Probe", "components": [{"type": "FieldProbe"}]}]},
  {"id": "other", "name": "Other", "components": [{"type": "Recorder", "label": "O"}]},
  {"id": 4, "name": "Ball", "position": [0, 5, 0],
   "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "useGravity": false}]},
  {"id": 5, "name": "Off", "active": false}
]})";

class ScenarioStateStepsTest : public testing::Test {
protected:
    // Each test loads the scene into a world of its own, so changes do not carry over from one
    // test to the next.
    void SetUp() override { testing_support::loadSceneText(world, probeScene, dir); }

    Scenario parse(const std::string& text) { return Scenario::parse(json::parse(text), "steps.json"); }

    // Runs frames 0 to frames - 1, so a step set for frame 2 needs a count of at least 3. Due
    // steps come before the tick, and an exception from a step leaves the loop at once.
    void play(Scenario& scenario, int frames) {
        double elapsed = 0.0;
        for (int frame = 0; frame < frames; ++frame) {
            scenario.runDue(world, static_cast<uint64_t>(frame), elapsed);
            world.tick(1.f / 30.f);
            elapsed += 1.f / 30.f;
        }
    }

    // Reads the fields through their reflected writers instead of the members, so the values have
    // the form that a dump shows, such as a path for a reference.
    json probeFields() {
        const engine::Component& probe = *objectAt(world, "Rig/Probe").getComponent<FieldProbe>();
        json fields;
        for (const engine::FieldInfo* field : probe.classInfo().allFields())
            fields[field->name] = field->write(probe);
        return fields;
    }

    // The order of these three matters: the store is built from dir and the world from a pointer
    // to the store. Destruction runs the other way, so the world goes first.
    testing_support::TempDir dir;
    engine::SettingsStore store{dir.path() / "data"};
    engine::World world{&store};
};

TEST_F(ScenarioStateStepsTest, SetFieldReadsEveryKindOfValueTheSceneFilesAccept) {
    const struct {
        const char* field;
        const char* value;
        const char* written; // as the dump shows it
    } cases[] = {
        {"speed", "2.5", "2.5"},
        {"speed", "3", "3.0"},
        {"count", "-4", "-4"},
        {"armed", "true", "true"},
        {"mood", "1", "1"},
        {"label", R"("hello")", R"("hello")"},
        {"offset", "[1, 2, 3]", "[1.0, 2.0, 3.0]"},
        {"turn", "[0, 90, 0]", "[0.0, 90.0, 0.0]"},
        {"tint", "[1, 0, 0]", "[1.0, 0.0, 0.0, 1.0]"},
        // References by scene id, by path, by name, a component with and without its class, and none.
        {"target", R"("#other")", R"("Other")"},
        {"target", R"("Rig/Probe")", R"("Rig/Probe")"},
        {"target", R"("Off")", R"("Off")"},
        {"target", "null", "null"},
        {"partner", R"("Other")", R"("Other:Recorder")"},
        {"partner", R"("#other:Recorder")", R"("Other:Recorder")"},
        {"values", "[1, 2.5]", "[1.0, 2.5]"},
        {"points", R"(["#1", "Ball"])", R"(["Rig", "Ball"])"},
        {"spawn", R"("#4")", R"("Ball")"},
    };
    // The cases share one world, and a field keeps its value from the case before. Target
    // therefore holds an object when the null case comes to clear it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // The value is pasted in as raw JSON, so strings in the table bring their own quotes. The
        // first case becomes setField "Rig/Probe:FieldProbe.speed" with value 2.5.
        Scenario scenario = parse(std::string(R"([{"frame": 0, "setField": "Rig/Probe:FieldProbe.)") +
                                  c.field + R"(", "value": )" + c.value + "}]");
        play(scenario, 1);
        EXPECT_EQ(probeFields()[c.field], json::parse(c.written));
    }
}

TEST_F(ScenarioStateStepsTest, ADumpBetweenTwoStepsOfOneFrameShowsTheValueInBetween) {
    const auto between = dir.path() / "between.json";
    Scenario scenario = parse(R"([
      {"frame": 2, "setField": "Probe:FieldProbe.speed", "value": 1},
      {"frame": 2, "dump": ")" +
                              between.string() + R"("},
      {"frame": 2, "setField": "Probe:FieldProbe.speed", "value": 2}
    ])");
    play(scenario, 3);
    const json dump = json::parse(testing_support::readText(between));
    // Two ticks are over when the steps of frame 2 run, and the third has not begun, so the clock
    // reads 2.
    EXPECT_EQ(dump["frameCount"], 2);
    // Rig comes first and its child second, hence index 1. The path is asserted before the fields
    // are read, so that a changed order stops the test here.
    const json& probe = dump["objects"][1];
    ASSERT_EQ(probe["path"], "Rig/Probe");
    EXPECT_EQ(probe["components"][0]["fields"]["speed"], 1.0);
    // Read after the run, when the step behind the dump has set 2 as well.
    EXPECT_EQ(probeFields()["speed"], 2.0);
    EXPECT_EQ(scenario.failedDumps(), 0);
}

TEST_F(ScenarioStateStepsTest, StepsPlaceTurnAndSwitchObjectsAndBehavioursAndPushBodies) {
    Scenario scenario = parse(R"([
      {"frame": 0, "setPosition": "Rig", "value": [10, 0, 0]},
      {"frame": 0, "setRotation": "Rig", "value": [0, 90, 0]},
      {"frame": 0, "setActive": "Off", "value": true},
      {"frame": 0, "setActive": "/Other", "value": false},
      {"frame": 0, "setEnabled": "#2:FieldProbe", "value": false},
      {"frame": 0, "setVelocity": "Ball", "value": [0, 3, 0]},
      {"frame": 0, "setAngularVelocity": "Ball", "value": [0, 0, 2]}
    ])");
    // One frame is enough: the steps run first and its tick then moves the ball.
    play(scenario, 1);
    EXPECT_EQ(objectAt(world, "Rig").transform().position(), engine::Vec3(10, 0, 0));
    // The child keeps its place in the parent: turned with it.
    EXPECT_NEAR(objectAt(world, "Rig/Probe").transform().eulerAngles().y, 90.f, 1e-3f);
    EXPECT_TRUE(objectAt(world, "Off").activeSelf());
    EXPECT_FALSE(objectAt(world, "Other").activeSelf());
    EXPECT_FALSE(objectAt(world, "Rig/Probe").getComponent<FieldProbe>()->enabled());
    const auto& ball = *objectAt(world, "Ball").getComponent<engine::RigidBody>();
    EXPECT_NEAR(ball.velocity().y, 3.f, 1e-3f);
    EXPECT_NEAR(ball.angularVelocity().z, 2.f, 0.01f) << "less what the angular drag took";
    // A speed of 3 for 1/30 s adds about 0.1 to the starting height of 5. The limit of 5.05 lies
    // halfway, which leaves room for the solver's rounding.
    EXPECT_GT(objectAt(world, "Ball").transform().position().y, 5.05f) << "the body moved with its velocity";
}

// What exists and what a value holds is only known at the step: the run stops there.
TEST_F(ScenarioStateStepsTest, StepsOnMissingTargetsOrWithWrongValuesStopTheRunNamingTheStep) {
    // The pointer is /1 when the target is wrong and goes on to /1/value when the value is. In a
    // list it names the element too: the true in [1, true] is /1/value/1.
    const struct {
        const char* step;
        const char* pointer;
        const char* reason;
    } cases[] = {
        {R"({"frame": 0, "setField": "Ghost:FieldProbe.speed", "value": 1})", "/1", "no object \"Ghost\""},
        {R"({"frame": 0, "setField": "Other:FieldProbe.speed", "value": 1})", "/1",
         "\"Other\" has no FieldProbe component"},
        {R"({"frame": 0, "setField": "Probe:FieldProbe.speed", "value": "fast"})", "/1/value",
         "FieldProbe.speed: expected a number, got string"},
        {R"({"frame": 0, "setField": "Probe:FieldProbe.values", "value": [1, true]})", "/1/value/1",
         "FieldProbe.values: expected a number, got boolean"},
        {R"({"frame": 0, "setField": "Probe:FieldProbe.target", "value": "#99"})", "/1/value",
         "FieldProbe.target: no object \"#99\""},
        {R"({"frame": 0, "setField": "Probe:FieldProbe.partner", "value": "Ball"})", "/1/value",
         "FieldProbe.partner: \"Ball\" has no Recorder"},
        {R"({"frame": 0, "setField": "Probe:FieldProbe.spawn", "value": "template:Nope"})", "/1/value",
         "FieldProbe.spawn: "},
        {R"({"frame": 0, "setPosition": "Ghost", "value": [0, 0, 0]})", "/1", "no object \"Ghost\""},
        {R"({"frame": 0, "setEnabled": "Other:FieldProbe", "value": true})", "/1",
         "\"Other\" has no FieldProbe component"},
        {R"({"frame": 0, "setVelocity": "Other", "value": [0, 0, 0]})", "/1", "\"Other\" has no RigidBody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A valid step goes in front, so the one under test has index 1 and the pointers show that
        // the right step is named.
        Scenario scenario =
            parse(std::string(R"([{"frame": 0, "setField": "Probe:FieldProbe.count", "value": 7},)") +
                  c.step + "]");
        try {
            play(scenario, 1);
            ADD_FAILURE() << "ran";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.file, "steps.json");
            EXPECT_EQ(e.pointer, c.pointer);
            // Only the start is compared, as the spawn case gives no more than the field's name.
            EXPECT_THAT(e.reason, testing::StartsWith(c.reason));
        }
        EXPECT_EQ(probeFields()["count"], 7) << "the steps before it ran";
    }
}

} // namespace
} // namespace app
