/*
 * Records what the engine reports to a trace sink and compares it as lines of text. LineSink turns
 * each event into one line, the fixture installs it through a TraceScope for the length of a test,
 * and the tests then load small scenes, act on them and tick. An event raised between ticks
 * carries the number of the frame to come, so what happens before the first tick is in frame 0.
 * Where the physics decides the exact frame, the numbers are cut off and only presence and order
 * are checked.
 */
#include "platform/core/Trace.h"

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A target for messages and delayed calls: one method that returns and one that throws, both
// registered so that they can be called by name.
class TraceProbe : public engine::Behaviour {
public:
    void Ping() {}
    void Boom() { throw std::runtime_error("boom"); }
    static void reflect(engine::ClassBuilder<TraceProbe>& c) {
        c.method("Ping", &TraceProbe::Ping);
        c.method("Boom", &TraceProbe::Boom);
    }
};

// Each event as "frame kind object name other detail", leaving out what it does not have.
class LineSink : public engine::TraceSink {
public:
    void record(const engine::TraceEvent& e) override {
        std::string line =
            (e.hasWorld ? std::to_string(e.frame) : std::string("-")) + " " + std::string(e.kind);
        // Empty parts are skipped without a placeholder, so a log event, which has no object,
        // reads "0 log first message".
        for (const std::string& part : {e.object ? e.object->path() : std::string(), std::string(e.name),
                                        e.other ? e.other->path() : std::string(), std::string(e.detail)})
            if (!part.empty()) line += " " + part;
        lines.push_back(line);
        // Called after the line is stored, so a test can act from inside record() as a sink of its
        // own might.
        if (onRecord) onRecord();
    }
    std::vector<std::string> lines;
    std::function<void()> onRecord;
};

} // namespace

ENGINE_REGISTER(TraceProbe)

namespace engine {
namespace {

using testing::ElementsAre;
using testing_support::objectAt;

class TraceTest : public testing::Test {
protected:
    // The lines of one kind of event only.
    std::vector<std::string> only(const std::vector<std::string>& kinds) const {
        std::vector<std::string> kept;
        for (const std::string& line : sink.lines) {
            // The kind is the second word: in "1 timeScale 0.5" the spaces are at 1 and 11, which
            // gives the 9 characters from position 2.
            const auto kind =
                line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
            if (std::ranges::find(kinds, kind) != kinds.end()) kept.push_back(line);
        }
        return kept;
    }

    testing_support::TempDir dir;
    World world;
    LineSink sink;
    // Declared last, so it starts after the world is made and ends before the sink and the world
    // go. The sink is thus never called once it is destroyed, and the world's teardown is not
    // traced.
    TraceScope scope{&sink};
};

TEST_F(TraceTest, ObjectsComponentsMessagesCallsAndLogLinesArriveInOrderWithTheirFrame) {
    testing_support::loadSceneText(world, R"({"name": "Traced", "objects": [
      {"name": "Rig", "children": [{"name": "Probe", "components": [{"type": "TraceProbe"}]}]}]})",
                                   dir);
    GameObject& probe = objectAt(world, "Rig/Probe");
    auto& behaviour = *probe.getComponent<TraceProbe>();
    world.tick(1.f / 30.f);

    GameObject& made = world.createObject("Made");
    probe.sendMessageUpwards("Ping");
    // The exception does not reach the test. It shows up as a hookError event followed by the
    // error line that is logged for it.
    probe.sendMessage("Boom");
    // Called at 0.033 s and so due at 0.083 s: the next tick ends at 0.067 s, the one after at
    // 0.100 s. That is why the invoke line is in frame 2.
    behaviour.invoke("Ping", 0.05f);
    Log::warning("careful");
    behaviour.setEnabled(false);
    behaviour.setEnabled(false); // no change, no event
    objectAt(world, "Rig").setActive(false);
    world.destroy(made);
    world.tick(1.f / 30.f);
    world.tick(1.f / 30.f);

    EXPECT_THAT(sink.lines,
                ElementsAre("0 sceneLoad Traced -1", "0 create Rig", "0 create Rig/Probe", "1 create Made",
                            "1 message Rig/Probe Ping", "1 call Rig/Probe Ping TraceProbe",
                            "1 message Rig/Probe Boom", "1 call Rig/Probe Boom TraceProbe",
                            "1 hookError Rig/Probe TraceProbe.Boom boom",
                            "1 log TraceProbe.Boom on \"Probe\": boom error", "1 log careful warning",
                            "1 disable Rig/Probe TraceProbe", "1 deactivate Rig", "1 destroy Made",
                            // Delayed calls go on while their object is inactive.
                            "2 invoke Rig/Probe Ping TraceProbe"));
}

TEST_F(TraceTest, TimeScaleChangesATriggerFlagAScriptSetAndGameCodesOwnCallsAreTraced) {
    testing_support::loadSceneText(world, R"({"objects": [
      {"name": "Pad", "components": [{"type": "BoxCollider"}]},
      {"name": "Probe", "components": [{"type": "TraceProbe"}]}]})",
                                   dir);
    world.tick(0.05f);
    Time::setTimeScale(0.5f);
    Time::setTimeScale(0.5f); // the same value again: no event
    // Set before the traceCall below, yet its event comes after the gameCall line: the new value
    // is noticed during the next tick, not at the assignment.
    objectAt(world, "Pad").getComponent<BoxCollider>()->isTrigger = true;
    objectAt(world, "Probe").getComponent<TraceProbe>()->traceCall("StartDialogue", "Coach");
    world.tick(0.1f);
    Time::setTimeScale(0.f);
    EXPECT_THAT(only({"timeScale", "triggerFlag", "gameCall"}),
                ElementsAre("1 timeScale 0.5", "1 gameCall Probe StartDialogue Coach",
                            "1 triggerFlag Pad BoxCollider on", "2 timeScale 0"));
}

TEST_F(TraceTest, TriggersCollisionsAndTweensOfBothSidesAreTraced) {
    testing_support::loadSceneText(world, R"({"objects": [
      {"name": "Gate", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
      {"name": "Wall", "position": [4, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 4]}]},
      {"name": "Ball", "position": [-3, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
                                                             {"type": "RigidBody", "useGravity": false}]},
      {"name": "Sign"}]})",
                                   dir);
    // At 6 units a second from x = -3, the ball of radius 0.5 touches the gate near x = -1.5,
    // leaves it near 1.5 and meets the wall near 3, after about one of the two seconds run.
    // Without gravity it stays on that line.
    objectAt(world, "Ball").getComponent<RigidBody>()->setVelocity({6.f, 0.f, 0.f});
    Tween::moveTo(objectAt(world, "Sign"), {.position = Vec3(0, 1, 0), .time = 0.1f});
    testing_support::runFrames(world, 60, 1.f / 30.f);

    // Frames are left out: which step an overlap begins in is the physics' business.
    std::vector<std::string> events;
    for (const std::string& line :
         only({"triggerEnter", "triggerLeave", "collision", "tweenStart", "tweenFinish"}))
        events.push_back(line.substr(line.find(' ') + 1));
    // Gives the place of the first such event, or the size of the list when there is none.
    const auto at = [&](const std::string& event) {
        return std::ranges::find(events, event) - events.begin();
    };
    // Presence comes first, because a missing later event would have the highest index and pass
    // the order checks below. Each contact is expected twice, once from either side.
    for (const char* event : {"triggerEnter Gate BoxCollider Ball", "triggerEnter Ball SphereCollider Gate",
                              "triggerLeave Gate BoxCollider Ball", "triggerLeave Ball SphereCollider Gate",
                              "collision Wall BoxCollider Ball", "collision Ball SphereCollider Wall",
                              "tweenStart Sign move", "tweenFinish Sign move"})
        EXPECT_LT(at(event), static_cast<long>(events.size())) << event << " is missing";
    EXPECT_LT(at("triggerEnter Gate BoxCollider Ball"), at("triggerLeave Gate BoxCollider Ball"));
    EXPECT_LT(at("triggerLeave Gate BoxCollider Ball"), at("collision Wall BoxCollider Ball"));
    EXPECT_LT(at("tweenStart Sign move"), at("tweenFinish Sign move"));
    EXPECT_EQ(std::ranges::count(events, "tweenFinish Sign move"), 1);
}

TEST_F(TraceTest, ASinksOwnLogLinesAreNotTracedAndEndingTheScopeEndsTheTrace) {
    // A log line written from inside record() would call record() again without end if it were
    // traced.
    sink.onRecord = [] { Log::message("written by the sink"); };
    Log::message("first");
    EXPECT_THAT(sink.lines, ElementsAre("0 log first message"));
    {
        LineSink inner;
        const TraceScope nested(&inner);
        Log::message("second");
        EXPECT_THAT(inner.lines, ElementsAre("0 log second message"));
    }
    EXPECT_EQ(Trace::sink(), &sink) << "the outer sink is back";
    // "second" went to the inner sink alone; a nested scope replaces the outer one and does not
    // add to it.
    EXPECT_EQ(sink.lines.size(), 1u);
}

} // namespace
} // namespace engine
