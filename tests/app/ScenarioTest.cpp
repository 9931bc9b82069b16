/*
 * Checks scenario steps from JSON text to their effect on a running world. The first tests parse
 * text or files and compare the resulting steps, or the place and reason carried by the
 * SceneError. The run tests load a small scene, let play() hand out due steps before each tick,
 * then read what ScenarioProbe and Recorder noted along with the captured error log. The probe log
 * is shared by the whole process, so the run fixture clears it before a test. The last test runs
 * the real binary on a shipped level and compares the state dumps it writes.
 */
#include "app/Scenario.h"

#include "platform/core/Log.h"
#include "platform/scene/SceneError.h"
#include "platform/store/SettingsStore.h"
#include "support/BinaryRun.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

// The list is a function-local static, built on first use and shared by probes in all worlds. It
// outlives a test, so a test that compares the whole list has to start from a cleared one.
std::vector<std::string>& probeLog() {
    static std::vector<std::string> log;
    return log;
}

// Notes every named call with its argument, its object and the frame it ran in.
class ScenarioProbe : public engine::Behaviour {
public:
    void Count(int n) { note("Count " + std::to_string(n)); }
    void Scale(float f) {
        // A stream prints 2 as "2", where std::to_string would give "2.000000"; the expected log
        // line is "Scale 2".
        std::ostringstream text;
        text << "Scale " << f;
        note(text.str());
    }
    void Flag(bool b) { note(b ? "Flag true" : "Flag false"); }
    void Say(std::string text) { note("Say " + text); }
    // Stands for game code that throws during a step. The run test expects the exception to end up
    // as a logged error while the later steps still run.
    void Boom() { throw std::runtime_error("boom"); }

    // The strings given here are what a step's "Class.Method" is matched against while parsing. A
    // probe method left out would be refused as unknown, even though it compiles.
    static void reflect(engine::ClassBuilder<ScenarioProbe>& c) {
        c.method("Count", &ScenarioProbe::Count);
        c.method("Scale", &ScenarioProbe::Scale);
        c.method("Flag", &ScenarioProbe::Flag);
        c.method("Say", &ScenarioProbe::Say);
        c.method("Boom", &ScenarioProbe::Boom);
    }

private:
    // The frame number is read during the call. Steps run before the frame's tick, so a step of
    // frame 0 is noted with "@0", and the number can be compared directly with the step's "frame".
    void note(const std::string& what) {
        probeLog().push_back(what + " on " + gameObject().name() + " @" +
                             std::to_string(world().clock().frameCount()));
    }
};

} // namespace

// Steps find their class by its registered name. Without the registration a "ScenarioProbe.Count"
// step would be refused while parsing, in the same way as "Nope.Ping" is.
ENGINE_REGISTER(ScenarioProbe)

namespace app {
namespace {

using engine::Arg;
using engine::SceneError;
using testing::ElementsAre;
using testing_support::Recorder;

// No file is opened: "steps.json" is just the name that errors carry. The text itself must be
// valid JSON, since nlohmann::json::parse throws its own exception type before Scenario sees
// anything, and the refusal test catches SceneError alone.
Scenario parse(const std::string& text) {
    return Scenario::parse(nlohmann::json::parse(text), "steps.json");
}

// The runner's frame loop: due steps first, then the frame.
void play(Scenario& scenario, engine::World& world, int frames, float step = 1.f / 30.f) {
    // Time is summed here rather than read from the world's clock, so a time scale of 0 does not
    // hold it back. The float nearest 1/30 lies slightly above it, so the sum has reached 0.1 at
    // frame 3 and 1 at frame 30 instead of falling just short.
    double elapsed = 0.0;
    for (int frame = 0; frame < frames; ++frame) {
        // The elapsed time passed in is that of the frame's start: 0 for frame 0. Ticking first
        // would shift the frame numbers in the probe's notes by one and let the frame's updates
        // miss the step's effect.
        scenario.runDue(world, static_cast<uint64_t>(frame), elapsed);
        world.tick(step);
        elapsed += step;
    }
}

// Covers calls, messages and settings under both kinds of timing. The steps are deliberately not
// in time order, because steps() is expected to keep the order of the file.
TEST(ScenarioTest, ReadsEveryKindOfStepWithItsTimingAndArgument) {
    const Scenario scenario = parse(R"([
      {"time": 0.5, "call": "ScenarioProbe.Count", "object": "Levels/P", "arg": 3},
      {"frame": 2, "call": "Recorder.Hit", "arg": 1.5},
      {"time": 0, "call": "Recorder.Hit", "arg": 2},
      {"frame": 0, "message": "Ping", "object": "A"},
      {"frame": 7, "message": "Say", "object": "P", "arg": true},
      {"time": 1, "set": "Volume", "value": -4},
      {"frame": 1, "call": "ScenarioProbe.Say", "arg": "hi"},
      {"frame": 1, "call": "Recorder.Ping"}
    ])");
    const auto& steps = scenario.steps();
    // An ASSERT, because the checks below index up to steps[7] and would read past the end of a
    // shorter list.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(scenario.pendingCount(), 8u);

    using Timing = ScenarioStep::Timing;
    // The field that a step does not use stays 0. "time": 0 and "frame": 0 therefore give the same
    // two numbers, and the timing value alone tells them apart.
    const struct {
        Timing timing;
        double time;
        uint64_t frame;
    } timings[] = {{Timing::Time, 0.5, 0}, {Timing::Frame, 0, 2}, {Timing::Time, 0, 0},
                   {Timing::Frame, 0, 0},  {Timing::Frame, 0, 7}, {Timing::Time, 1, 0},
                   {Timing::Frame, 0, 1},  {Timing::Frame, 0, 1}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // The pointer is the step's place in the file's array, such as "/4" for the fifth step.
        // Errors while running are reported with it.
        EXPECT_EQ(steps[i].pointer, "/" + std::to_string(i));
        EXPECT_EQ(steps[i].timing, timings[i].timing);
        EXPECT_EQ(steps[i].time, timings[i].time);
        EXPECT_EQ(steps[i].frame, timings[i].frame);
    }

    // std::get throws if the step holds another kind of action, so these lines check the kind as
    // well as the contents.
    const auto& count = std::get<CallAction>(steps[0].action);
    // The class is already resolved after parsing: the action holds a pointer to the type, not its
    // name.
    EXPECT_EQ(count.type->name, "ScenarioProbe");
    EXPECT_EQ(count.method, "Count");
    EXPECT_EQ(count.object, "Levels/P");
    // The argument keeps the type it has in the JSON; fitting it to the parameter is left to the
    // call. That is why the integer 2 is still an int for Recorder.Hit, which takes a float.
    EXPECT_EQ(count.arg, Arg(3));
    EXPECT_EQ(std::get<CallAction>(steps[1].action).arg, Arg(1.5f));
    EXPECT_EQ(std::get<CallAction>(steps[1].action).object, "");
    EXPECT_EQ(std::get<CallAction>(steps[2].action).arg, Arg(2)); // a JSON integer stays an int
    const auto& ping = std::get<MessageAction>(steps[3].action);
    EXPECT_EQ(ping.message, "Ping");
    EXPECT_EQ(ping.object, "A");
    // A step without "arg" holds an empty Arg, which differs from an argument of 0 or "".
    EXPECT_EQ(ping.arg, Arg());
    // Say takes a string, yet a boolean is accepted here. A message is not tied to a class, so its
    // argument cannot be checked against a method until it is delivered.
    EXPECT_EQ(std::get<MessageAction>(steps[4].action).arg, Arg(true));
    const auto& set = std::get<SetAction>(steps[5].action);
    EXPECT_EQ(set.key, "Volume");
    EXPECT_EQ(set.value, -4);
    EXPECT_EQ(std::get<CallAction>(steps[6].action).arg, Arg(std::string("hi")));
    EXPECT_EQ(std::get<CallAction>(steps[7].action).arg, Arg());

    // An empty array is a valid scenario with nothing to do, unlike a root that is not an array.
    EXPECT_TRUE(parse("[]").steps().empty());
}

// The pointer follows a rule: a property that is wrong or out of place is named itself
// ("/0/time"), while something absent or contradictory names the step ("/0"), and a wrong root
// gives "". Names in a pointer are escaped as JSON Pointer requires, "~" as "~0" and "/" as "~1",
// so "a/b~" becomes "a~1b~0". The number cases sit outside the 32-bit range: 2147483648 is one
// more than the largest int.
TEST(ScenarioTest, MalformedStepsAreRefusedNamingWhereAndWhy) {
    const struct {
        const char* text;
        const char* pointer;
        const char* reason;
    } cases[] = {
        {R"({"steps": []})", "", "a scenario file holds a JSON array of steps"},
        {R"([1])", "/0", "a step is an object with a \"time\" or \"frame\" and one action"},
        {R"([{"call": "Recorder.Ping"}])", "/0", "a step needs exactly one of \"time\" and \"frame\""},
        {R"([{"time": 1, "frame": 1, "call": "Recorder.Ping"}])", "/0",
         "a step needs exactly one of \"time\" and \"frame\""},
        {R"([{"time": -1, "call": "Recorder.Ping"}])", "/0/time", "expected a number of seconds, 0 or more"},
        {R"([{"time": "1", "call": "Recorder.Ping"}])", "/0/time", "expected a number of seconds, 0 or more"},
        {R"([{"frame": 1.5, "call": "Recorder.Ping"}])", "/0/frame",
         "expected a frame index, a whole number 0 or more"},
        {R"([{"frame": -1, "call": "Recorder.Ping"}])", "/0/frame",
         "expected a frame index, a whole number 0 or more"},
        {R"([{"time": 0}])", "/0",
         "a step needs one action: \"call\", \"message\", \"set\", \"axis\", \"pressButton\", "
         "\"releaseButton\", \"pressKey\", \"releaseKey\", \"press\", \"release\", \"click\", \"slide\", "
         "\"dump\", \"setField\", \"setPosition\", \"setRotation\", \"setActive\", \"setEnabled\", "
         "\"setVelocity\", \"setAngularVelocity\", \"touch\", \"timeScale\""},
        {R"([{"time": 0, "timeScale": -0.5}])", "/0/timeScale", "expected a time scale from 0 to 100"},
        {R"([{"time": 0, "timeScale": 1e9}])", "/0/timeScale", "expected a time scale from 0 to 100"},
        {R"([{"time": 0, "timeScale": "slow"}])", "/0/timeScale", "expected a number"},
        {R"([{"time": 0, "timeScale": 0, "value": 1}])", "/0/value",
         "\"value\" does not belong to a \"timeScale\" step"},
        {R"([{"time": 0, "call": "Recorder.Ping", "set": "K", "value": 1}])", "/0",
         "a step has one action, this one has \"call\" and \"set\""},
        {R"([{"time": 0, "call": "Recorder.Ping", "when": 1}])", "/0/when", "unknown step property \"when\""},
        {R"([{"time": 0, "call": "Recorder.Ping", "a/b~": 1}])", "/0/a~1b~0",
         "unknown step property \"a/b~\""},
        {R"([{"time": 0, "call": "Recorder.Ping", "value": 1}])", "/0/value",
         "\"value\" does not belong to a \"call\" step"},
        {R"([{"time": 0, "set": "K", "value": 1, "object": "A"}])", "/0/object",
         "\"object\" does not belong to a \"set\" step"},
        {R"([{"time": 0, "call": 5}])", "/0/call", "expected a non-empty string"},
        {R"([{"time": 0, "call": "RecorderPing"}])", "/0/call",
         "expected \"Class.Method\", got \"RecorderPing\""},
        {R"([{"time": 0, "call": "Recorder."}])", "/0/call", "expected \"Class.Method\", got \"Recorder.\""},
        {R"([{"time": 0, "call": "A.B.C"}])", "/0/call", "expected \"Class.Method\", got \"A.B.C\""},
        {R"([{"time": 0, "call": "Nope.Ping"}])", "/0/call", "unknown class \"Nope\""},
        {R"([{"time": 0, "call": "Recorder.Nope"}])", "/0/call", "Recorder has no method \"Nope\""},
        {R"([{"time": 0, "call": "Recorder.Ping", "object": 3}])", "/0/object",
         "expected a non-empty string"},
        {R"([{"time": 0, "call": "Recorder.Ping", "object": ""}])", "/0/object",
         "expected a non-empty string"},
        {R"([{"time": 0, "call": "Recorder.Ping", "arg": 1}])", "/0/arg", "Recorder.Ping takes no argument"},
        {R"([{"time": 0, "call": "Recorder.Hit"}])", "/0", "Recorder.Hit needs a float argument (\"arg\")"},
        {R"([{"time": 0, "call": "Recorder.Hit", "arg": "x"}])", "/0/arg",
         "Recorder.Hit takes a float argument, not a string"},
        {R"([{"time": 0, "call": "ScenarioProbe.Flag", "arg": 1}])", "/0/arg",
         "ScenarioProbe.Flag takes a bool argument, not an int"},
        {R"([{"time": 0, "call": "ScenarioProbe.Say", "arg": null}])", "/0/arg",
         "an argument is a number, a boolean or a string"},
        {R"([{"time": 0, "message": "M", "object": "A", "arg": [1]}])", "/0/arg",
         "an argument is a number, a boolean or a string"},
        {R"([{"time": 0, "call": "ScenarioProbe.Count", "arg": 3000000000}])", "/0/arg",
         "an integer argument must fit in 32 bits"},
        {R"([{"time": 0, "call": "ScenarioProbe.Count", "arg": -3000000000}])", "/0/arg",
         "an integer argument must fit in 32 bits"},
        {R"([{"time": 0, "call": "ScenarioProbe.Scale", "arg": 1e300}])", "/0/arg",
         "the number is too large for a float argument"},
        {R"([{"time": 0, "message": "Ping"}])", "/0", "this step needs \"object\""},
        {R"([{"time": 0, "message": "", "object": "A"}])", "/0/message", "expected a non-empty string"},
        {R"([{"time": 0, "set": "K"}])", "/0", "this step needs \"value\""},
        {R"([{"time": 0, "set": "K", "value": 1.5}])", "/0/value", "expected a 32-bit whole number"},
        {R"([{"time": 0, "set": "K", "value": 2147483648}])", "/0/value", "expected a 32-bit whole number"},
        {R"([{"time": 0, "set": "", "value": 1}])", "/0/set", "expected a non-empty string"},
        {R"([{"time": 0, "dump": ""}])", "/0/dump", "expected a non-empty string"},
        {R"([{"time": 0, "setField": "Probe.speed", "value": 1}])", "/0/setField",
         "expected \"Path/To/Object:Class.field\", got \"Probe.speed\""},
        {R"([{"time": 0, "setField": "A/B:Recorder", "value": 1}])", "/0/setField",
         "expected \"Path/To/Object:Class.field\", got \"A/B:Recorder\""},
        {R"([{"time": 0, "setField": ":Recorder.label", "value": 1}])", "/0/setField",
         "expected \"Path/To/Object:Class.field\", got \":Recorder.label\""},
        {R"([{"time": 0, "setField": "A:Recorder.label.x", "value": 1}])", "/0/setField",
         "expected \"Path/To/Object:Class.field\", got \"A:Recorder.label.x\""},
        {R"([{"time": 0, "setField": "A:Nope.label", "value": 1}])", "/0/setField", "unknown class \"Nope\""},
        {R"([{"time": 0, "setField": "A:ScenarioProbe.nope", "value": 1}])", "/0/setField",
         "ScenarioProbe has no field \"nope\" (fields: none)"},
        {R"([{"time": 0, "setField": "A:Recorder.label"}])", "/0", "this step needs \"value\""},
        {R"([{"time": 0, "setPosition": "A", "value": [1, 2]}])", "/0/value",
         "expected an array of 3 numbers, got array"},
        {R"([{"time": 0, "setRotation": "A", "value": "up"}])", "/0/value",
         "expected Euler angles, an array of 3 numbers, got string"},
        {R"([{"time": 0, "setActive": "A", "value": 1}])", "/0/value", "expected a boolean, got number"},
        {R"([{"time": 0, "setEnabled": "A", "value": true}])", "/0/setEnabled",
         "expected \"Path/To/Object:Class\", got \"A\""},
        {R"([{"time": 0, "setEnabled": "A:Transform", "value": true}])", "/0/setEnabled",
         "unknown class \"Transform\""},
        {R"([{"time": 0, "setEnabled": "A:MeshRenderer", "value": true}])", "/0/setEnabled",
         "MeshRenderer has no enabled flag (it is not a behaviour)"},
        {R"([{"time": 0, "setVelocity": "A", "value": [0, 0, "1"]}])", "/0/value/2",
         "expected a number, got string"},
        // Only the bad step is named.
        {R"([{"time": 0, "call": "Recorder.Ping"}, {"frame": 2, "set": "K", "value": "2"}])", "/1/value",
         "expected a 32-bit whole number"},
    };
    // The reasons are compared in full, so rewording a message, or adding a kind of action to the
    // list in the "needs one action" text, means changing the table too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse(c.text);
            // Reached when parse() returns normally. It records a failure without leaving the
            // loop, so the remaining cases are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.file, "steps.json");
            EXPECT_EQ(e.pointer, c.pointer);
            EXPECT_EQ(e.reason, c.reason);
        }
    }
}

// Reading a file can fail at three stages: opening it, parsing the JSON and checking the steps.
// All three must surface as a SceneError that carries the path, so a caller needs a single catch.
TEST(ScenarioTest, UnreadableFilesNameTheFile) {
    const testing_support::TempDir dir;
    // The colon after "call" is left out. The "\n" before it puts the mistake on the second line,
    // which is the line the message has to name.
    const auto broken = dir.write("broken.json", "[{\"time\": 0,\n  \"call\" \"Recorder.Ping\"}]");
    // The path is built but nothing is written there, so opening it fails.
    const auto missing = dir.path() / "missing.json";
    const auto wrongStep = dir.write("wrong.json", R"([{"time": 0, "call": "Recorder.Nope"}])");
    const struct {
        std::filesystem::path file;
        const char* what;
    } cases[] = {
        {broken, "parse error at line 2"},
        {missing, "cannot be opened"},
        {wrongStep, "at /0/call: Recorder has no method \"Nope\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Scenario::read(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.file, c.file.string());
            // what() puts the file first, then the detail. For a wrong step the detail is the
            // pointer followed by the reason, as in "at /0/call: Recorder has no method".
            EXPECT_THAT(e.what(), testing::StartsWith(c.file.string() + ": "));
            EXPECT_THAT(e.what(), testing::HasSubstr(c.what));
        }
    }
}

// Gives each test an empty world with a settings store in its own temporary directory. The members
// depend on their order: the store needs the directory's path and the world holds a pointer to the
// store, so they are built in that order and destroyed in reverse.
class ScenarioRunTest : public testing::Test {
protected:
    // Both logs are global and keep what earlier tests in the same process noted.
    void SetUp() override {
        probeLog().clear();
        testing_support::hookLog().clear();
    }

    // Searches the scene again on each call, so no pointer is kept between frames. An unknown
    // label throws with its name, which fails the test with a clear reason instead of a null
    // dereference.
    Recorder& recorder(const std::string& label) {
        for (Recorder* r : allRecorders())
            if (r->label == label) return *r;
        throw std::runtime_error("no recorder " + label);
    }
    // The walk also has to cover inactive objects, since a test looks up the recorder on
    // "Sleeping". An object may carry several recorders, hence getComponents.
    std::vector<Recorder*> allRecorders() {
        std::vector<Recorder*> found;
        world.forEachObject([&](engine::GameObject& o) {
            for (Recorder* r : o.getComponents<Recorder>())
                found.push_back(r);
        });
        return found;
    }

    testing_support::TempDir dir;
    engine::SettingsStore store{dir.path() / "data"};
    engine::World world{&store};
};

TEST_F(ScenarioRunTest, StepsRunAtTheStartOfTheirFrameInFileOrder) {
    testing_support::loadSceneText(
        world, R"({"objects": [{"name": "P", "components": [{"type": "ScenarioProbe"}]}]})", dir);
    // At 30 frames a second, 0.1 s is frame 3 and 0.11 s is frame 4.
    Scenario scenario = parse(R"([
      {"time": 1, "call": "ScenarioProbe.Count", "arg": 10},
      {"frame": 3, "call": "ScenarioProbe.Count", "arg": 1},
      {"time": 0.1, "call": "ScenarioProbe.Count", "arg": 2},
      {"time": 0, "call": "ScenarioProbe.Count", "arg": 0},
      {"time": 0.11, "call": "ScenarioProbe.Count", "arg": 3},
      {"frame": 3, "call": "ScenarioProbe.Count", "arg": 21},
      {"time": 5, "call": "ScenarioProbe.Count", "arg": 50},
      {"frame": 31, "call": "ScenarioProbe.Count", "arg": 31}
    ])");
    // Runs frames 0 to 30. The step for frame 31 and the one at 5 s are not reached, which leaves
    // the two pending steps checked below.
    play(scenario, world, 31);
    // In frame 3 the order is 1, 2, 21, as in the file, although the middle step is given by time
    // and its neighbours by frame. The step at 1 s stands first in the file and still runs last,
    // so a step that is not yet due does not hold up those after it.
    EXPECT_THAT(probeLog(), ElementsAre("Count 0 on P @0", "Count 1 on P @3", "Count 2 on P @3",
                                        "Count 21 on P @3", "Count 3 on P @4", "Count 10 on P @30"));
    EXPECT_EQ(scenario.pendingCount(), 2u);
}

// Steps come due by unscaled time, so a run stopped by a time scale of 0 can be started again.
TEST_F(ScenarioRunTest, TimeScaleStepsSetTheScaleAndStepsStillComeDueInUnscaledTime) {
    testing_support::loadSceneText(
        world, R"({"objects": [{"name": "P", "components": [{"type": "ScenarioProbe"}]}]})", dir);
    Scenario scenario = parse(R"([
      {"time": 1, "timeScale": 0},
      {"time": 2, "timeScale": 0.5},
      {"time": 2, "call": "ScenarioProbe.Count", "arg": 2}
    ])");
    // 90 frames are 3 s of unscaled time: frames 0 to 29 at scale 1, 30 to 59 at 0 and 60 to 89 at
    // 0.5.
    play(scenario, world, 90);
    EXPECT_EQ(world.clock().timeScale(), 0.5f);
    // The clock adds up float steps, so the sums are compared with a small tolerance.
    EXPECT_NEAR(world.clock().unscaledTime(), 3.0, 1e-4);
    EXPECT_NEAR(world.clock().time(), 1.5, 1e-4) << "1 s at 1, 1 s at 0, 1 s at 0.5";
    // The frame count goes on while the scale is 0. Had the steps waited for scaled time, the
    // clock would have stayed at 1 s and the steps at 2 s would never have come due.
    EXPECT_THAT(probeLog(), ElementsAre("Count 2 on P @60"));
    EXPECT_EQ(std::get<TimeScaleAction>(scenario.steps()[1].action).scale, 0.5f);
}

// Mixes steps that work with steps that fail in the same two frames, to show that a failure costs
// its own step and nothing else.
TEST_F(ScenarioRunTest, CallsMessagesAndSettingsReachTheirTargetsAndFailuresAreLoggedOnce) {
    testing_support::loadSceneText(world, R"({"objects": [
      {"name": "Hidden", "active": false, "components": [{"type": "ScenarioProbe"}]},
      {"name": "P", "components": [{"type": "ScenarioProbe"}]},
      {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
       "children": [{"name": "B", "components": [{"type": "Recorder", "label": "B"}]}]},
      {"name": "Sleeping", "active": false, "components": [{"type": "Recorder", "label": "S"}]}
    ]})",
                                   dir);
    Scenario scenario = parse(R"([
      {"frame": 0, "call": "ScenarioProbe.Count", "arg": 1},
      {"frame": 0, "call": "ScenarioProbe.Count", "object": "Hidden", "arg": 2},
      {"frame": 0, "call": "Recorder.Ping", "object": "A/B"},
      {"frame": 0, "call": "Recorder.Ping", "object": "/Sleeping"},
      {"frame": 0, "call": "Recorder.Ping", "object": "Ghost"},
      {"frame": 0, "call": "Recorder.Ping", "object": "P"},
      {"frame": 0, "call": "ScenarioProbe.Boom"},
      {"frame": 1, "message": "Ping", "object": "B"},
      {"frame": 1, "message": "Ping", "object": "Ghost"},
      {"frame": 1, "message": "Hit", "object": "A", "arg": "hard"},
      {"frame": 1, "set": "Volume", "value": 7},
      {"frame": 1, "call": "ScenarioProbe.Count", "arg": 2.7},
      {"frame": 1, "call": "ScenarioProbe.Scale", "arg": 2},
      {"frame": 1, "call": "ScenarioProbe.Flag", "object": "P", "arg": true},
      {"frame": 1, "call": "ScenarioProbe.Say", "object": "P", "arg": "still running"}
    ])");
    // Created after the scene is loaded and before the first step, so it holds the errors of the
    // run alone.
    engine::LogCapture log;
    play(scenario, world, 2);

    // The first call names no object and passes over Hidden, which comes first in the scene but is
    // inactive; the second names Hidden and reaches it. In frame 1 the argument 2.7 arrives at the
    // int parameter as 2, and the int 2 at the float parameter as 2.
    EXPECT_THAT(probeLog(), ElementsAre("Count 1 on P @0", "Count 2 on Hidden @0", "Count 2 on P @1",
                                        "Scale 2 on P @1", "Flag true on P @1", "Say still running on P @1"));
    EXPECT_EQ(recorder("A").received, 1); // the message from B went up to A
    // One from the call in step 2 and one from the message in step 7. The call stayed on B: had it
    // gone up as the message did, A would have counted two.
    EXPECT_EQ(recorder("B").received, 2);
    EXPECT_EQ(recorder("S").received, 1); // a call by name reaches an inactive object
    // Errors appear in the order the steps ran. A target that cannot be found is reported with the
    // step's index, while a failure in the method itself is reported with the class, the method
    // and the object.
    EXPECT_THAT(log.errors(),
                ElementsAre("scenario: step /4: no object \"Ghost\"",
                            "scenario: step /5: \"P\" has no Recorder component",
                            "ScenarioProbe.Boom on \"P\": boom", "scenario: step /8: no object \"Ghost\"",
                            "Recorder.Hit on \"A\": needs a float argument, got string"));
    // A failed step is used up like any other. If it stayed pending it would fail and be logged
    // again in the next frame.
    EXPECT_EQ(scenario.pendingCount(), 0u);
    // The set step saved: a second store on the same file sees it.
    EXPECT_EQ(engine::SettingsStore(dir.path() / "data").getInt("Volume"), 7);
}

TEST_F(ScenarioRunTest, WithoutAnObjectACallPrefersActiveObjectsThenTakesAnyInSceneOrder) {
    // In the first scene the active object wins although it comes later and is nested. In the
    // second neither object is active in the scene, First because of its parent, so the earlier
    // one in scene order is taken.
    const struct {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"objects": [{"name": "Off", "active": false, "components": [{"type": "ScenarioProbe"}]},
                         {"name": "Parent", "children": [{"name": "On", "components": [{"type": "ScenarioProbe"}]}]}]})",
         "Count 1 on On @0"},
        {R"({"objects": [{"name": "Parent", "active": false,
                          "children": [{"name": "First", "components": [{"type": "ScenarioProbe"}]}]},
                         {"name": "Second", "active": false, "components": [{"type": "ScenarioProbe"}]}]})",
         "Count 1 on First @0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        probeLog().clear();
        // A new world for each case keeps the objects of the previous scene out of the search. It
        // has no settings store, which these steps do not need.
        engine::World fresh;
        testing_support::loadSceneText(fresh, c.scene, dir);
        Scenario scenario = parse(R"([{"frame": 0, "call": "ScenarioProbe.Count", "arg": 1}])");
        play(scenario, fresh, 1);
        EXPECT_THAT(probeLog(), ElementsAre(c.expected));
    }

    // With no probe in the scene the step still parses, because the class is known; the lack of a
    // target shows up when the step runs.
    testing_support::loadSceneText(world, R"({"objects": [{"name": "Empty"}]})", dir);
    engine::LogCapture log;
    Scenario scenario = parse(R"([{"frame": 0, "call": "ScenarioProbe.Count", "arg": 1}])");
    play(scenario, world, 1);
    EXPECT_THAT(log.errors(), ElementsAre("scenario: step /0: no object has a ScenarioProbe component"));
}

} // namespace
} // namespace app

namespace app {
namespace {

// Every object's position by its path.
std::map<std::string, nlohmann::json> positionsIn(const nlohmann::json& dump) {
    // Keyed by path, so two dumps compare equal whatever order they list their objects in. The
    // dump must have an "objects" array: reading a missing key from a const JSON value is not
    // allowed. If two objects share a path, the later one is kept.
    std::map<std::string, nlohmann::json> positions;
    for (const nlohmann::json& object : dump["objects"])
        positions[object["path"].get<std::string>()] = object["position"];
    return positions;
}

// On a shipped level a time scale of 0 stops the enemies' patrols until the scale is set back.
TEST(ScenarioTimeScaleTest, AZeroTimeScaleHoldsTheLevelStillUntilItIsSetBack) {
    testing_support::TempDir dir;
    dir.write("steps.json", R"([
      {"time": 1, "timeScale": 0},
      {"time": 1.5, "dump": "still-1.json"},
      {"time": 2.5, "dump": "still-2.json"},
      {"time": 3, "timeScale": 1},
      {"time": 3.5, "dump": "moving.json"}
    ])");
    // The run lasts 3.6 s so that the last dump, at 3.5 s, still falls inside it. File names are
    // relative to the temporary directory, where the dumps are read back.
    const testing_support::Outcome run =
        testing_support::runBinary(dir, {"--headless", "--scene", "1", "--level", "1", "--seconds", "3.6",
                                         "--fps", "30", "--scenario", "steps.json", "--data-dir", "data"});
    // Stops here if the run failed, since the dumps may not exist; the binary's error output is
    // shown with the failure.
    ASSERT_EQ(run.code, 0) << run.err;
    const auto dump = [&](const char* name) {
        return nlohmann::json::parse(testing_support::readText(dir.path() / name));
    };
    const nlohmann::json first = dump("still-1.json"), second = dump("still-2.json"),
                         moving = dump("moving.json");
    EXPECT_EQ(first["timeScale"], 0.0);
    // Exact equality is right here: frames at scale 0 add nothing to the scaled time, so there is
    // no rounding to allow for.
    EXPECT_EQ(first["time"], second["time"]);
    // The dumps are 1 s apart in unscaled time; 0.9 leaves room for a step that lands on a
    // neighbouring frame. This shows that frames really passed between two equal sets of
    // positions.
    EXPECT_GT(second["unscaledTime"].get<double>(), first["unscaledTime"].get<double>() + 0.9);
    EXPECT_EQ(positionsIn(first), positionsIn(second));
    EXPECT_EQ(moving["timeScale"], 1.0);
    // Half a second at scale 1 must have moved at least one object. Without this, a level in which
    // nothing ever moves would pass the check above.
    EXPECT_NE(positionsIn(moving), positionsIn(second));
}

} // namespace
} // namespace app
