#include "platform/animation/ClipAnimation.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Receives animation events and writes down what it was called with.
class ClipProbe : public Behaviour {
public:
    std::vector<std::string> calls;

    void Mark(const std::string& what) { calls.push_back(what); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
    void Flag(bool on) { calls.push_back(on ? "flag on" : "flag off"); }
    void Hit(float amount) { calls.push_back("hit " + std::to_string(static_cast<int>(amount))); }
    void Switch() {
        calls.push_back("switch");
        getComponent<ClipAnimation>()->play("fire");
    }
    void Rest() {
        calls.push_back("rest");
        getComponent<ClipAnimation>()->setEnabled(false);
    }

    static void reflect(ClassBuilder<ClipProbe>& c) {
        c.method("Mark", &ClipProbe::Mark);
        c.method("Count", &ClipProbe::Count);
        c.method("Flag", &ClipProbe::Flag);
        c.method("Hit", &ClipProbe::Hit);
        c.method("Switch", &ClipProbe::Switch);
        c.method("Rest", &ClipProbe::Rest);
    }
};

} // namespace

ENGINE_REGISTER(ClipProbe)

namespace {

// "walk" loops with events at its start, middle and end (given out of order); "fire" plays once
// with events of every argument kind, two at the same time and one at its very end.
const std::string clips = R"("clips": [
  {"name": "walk", "length": 1, "loop": true, "pose": {"bob": 0.5}, "events": [
    {"time": 0.5, "method": "Mark", "arg": "mid"}, {"time": 0, "method": "Mark", "arg": "start"},
    {"time": 1, "method": "Mark", "arg": "end"}]},
  {"name": "fire", "length": 0.5, "events": [
    {"time": 0.125, "method": "Hit", "arg": 5}, {"time": 0.25, "method": "Count", "arg": 3},
    {"time": 0.25, "method": "Flag", "arg": true}, {"time": 0.5, "method": "Ping"}]},
  {"name": "switcher", "length": 1, "loop": true, "events": [
    {"time": 0.25, "method": "Mark", "arg": "a"}, {"time": 0.5, "method": "Switch"},
    {"time": 0.75, "method": "Mark", "arg": "b"}]},
  {"name": "rester", "length": 1, "loop": true, "events": [
    {"time": 0.25, "method": "Mark", "arg": "a"}, {"time": 0.5, "method": "Rest"},
    {"time": 0.75, "method": "Mark", "arg": "b"}]}])";

const std::string scene = R"({"objects": [
  {"name": "Walker", "components": [{"type": "ClipAnimation", "defaultClip": "walk", )" +
                          clips + R"(},
    {"type": "ClipProbe"}]},
  {"name": "Gunner", "components": [{"type": "ClipAnimation", "playAutomatically": false, )" +
                          clips + R"(},
    {"type": "ClipProbe"}, {"type": "Recorder", "label": "gunner"}]}]})";

class ClipAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { loadSceneText(world, scene, dir); }
    ClipAnimation& player(const char* object) { return *world.find(object)->getComponent<ClipAnimation>(); }
    ClipProbe& probe(const char* object) { return *world.find(object)->getComponent<ClipProbe>(); }
    // Frames of `seconds` of scaled time each (the frame itself is capped at 1/3 s).
    void advance(float seconds, int frames) {
        world.clock().setTimeScale(seconds / 0.25f);
        runFrames(world, frames, 0.25f);
        world.clock().setTimeScale(1.f);
    }

    TempDir dir;
    World world;
    LogCapture log;
};

TEST_F(ClipAnimationTest, ALoopingClipFiresEachEventOncePerPassWhateverTheFrameLength) {
    // 5.75 s in frames of 1/64 s up to the whole time in one frame, over boundaries and between them.
    std::vector<std::string> expected;
    for (int pass = 0; pass < 5; ++pass)
        expected.insert(expected.end(), {"start", "mid", "end"});
    expected.insert(expected.end(), {"start", "mid"});
    struct Case {
        float step;
        int frames;
    };
    for (const Case c :
         {Case{1.f / 64.f, 368}, Case{0.125f, 46}, Case{0.23f, 25}, Case{2.875f, 2}, Case{5.75f, 1}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        World fresh;
        loadSceneText(fresh, scene, dir);
        fresh.clock().setTimeScale(c.step / 0.25f);
        runFrames(fresh, c.frames, 0.25f);
        ClipProbe& walker = *fresh.find("Walker")->getComponent<ClipProbe>();
        EXPECT_EQ(walker.calls, expected);
        EXPECT_TRUE(fresh.find("Walker")->getComponent<ClipAnimation>()->isPlaying("walk"));
    }
}

TEST_F(ClipAnimationTest, AClipThatDoesNotLoopFiresItsEventsOnceAndStopsAtItsEnd) {
    for (const float step : {1.f / 64.f, 0.2f, 3.f}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        ClipAnimation& gunner = player("Gunner");
        Recorder& recorder = *world.find("Gunner")->getComponent<Recorder>();
        probe("Gunner").calls.clear();
        recorder.received = 0;
        EXPECT_FALSE(gunner.isPlaying());
        EXPECT_TRUE(gunner.play("fire"));
        EXPECT_TRUE(gunner.isPlaying("fire"));
        advance(step, static_cast<int>(2.f / step) + 1);
        // Every component with the method hears it; an int reaches a float parameter.
        EXPECT_THAT(probe("Gunner").calls, ElementsAre("hit 5", "count 3", "flag on"));
        EXPECT_EQ(recorder.received, 2); // Hit and, at the very end, Ping
        EXPECT_FLOAT_EQ(recorder.lastAmount, 5.f);
        EXPECT_FALSE(gunner.isPlaying());
        EXPECT_FALSE(gunner.isPlaying("fire"));
        EXPECT_EQ(gunner.playingClip(), "");
    }
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST_F(ClipAnimationTest, AskingForThePlayingClipEveryFrameLetsItPlayOn) {
    ClipAnimation& walker = player("Walker");
    for (int frame = 0; frame < 95; ++frame) {
        EXPECT_TRUE(walker.play("walk"));
        world.tick(1.f / 64.f);
    }
    EXPECT_THAT(probe("Walker").calls, ElementsAre("start", "mid", "end", "start"));

    // Another clip starts from its beginning; back to "walk" starts that afresh too.
    walker.play("fire");
    walker.play("walk");
    probe("Walker").calls.clear();
    runFrames(world, 40, 1.f / 64.f);
    EXPECT_THAT(probe("Walker").calls, ElementsAre("start", "mid"));
}

TEST_F(ClipAnimationTest, AnEventThatChangesThePlaybackHoldsBackTheRestOfItsStep) {
    ClipAnimation& gunner = player("Gunner");
    ClipProbe& heard = probe("Gunner");
    gunner.play("switcher");
    advance(1.f, 1); // one frame over the whole pass: "b" would come after the switch
    EXPECT_THAT(heard.calls, ElementsAre("a", "switch"));
    EXPECT_TRUE(gunner.isPlaying("fire"));
    advance(0.25f, 1);
    EXPECT_THAT(heard.calls, ElementsAre("a", "switch", "hit 5", "count 3", "flag on"));

    // Switched off by its own event: what is left of the pass comes once it is back on.
    heard.calls.clear();
    gunner.play("rester");
    advance(1.f, 1);
    EXPECT_THAT(heard.calls, ElementsAre("a", "rest"));
    advance(1.f, 2);
    gunner.setEnabled(true);
    advance(0.375f, 1);
    EXPECT_THAT(heard.calls, ElementsAre("a", "rest", "b"));
    EXPECT_FLOAT_EQ(gunner.time(), 0.875f);
}

TEST_F(ClipAnimationTest, ADisabledOrInactivePlayerHoldsItsPlace) {
    ClipAnimation& walker = player("Walker");
    ClipProbe& heard = probe("Walker");
    runFrames(world, 16, 1.f / 64.f);
    EXPECT_FLOAT_EQ(walker.time(), 0.25f);
    EXPECT_FLOAT_EQ(walker.pose().offset.y, 0.5f); // a quarter of the way: the top of the bob
    walker.setEnabled(false);
    runFrames(world, 64, 1.f / 64.f);
    walker.gameObject().setActive(false);
    walker.setEnabled(true);
    runFrames(world, 64, 1.f / 64.f);
    EXPECT_THAT(heard.calls, ElementsAre("start"));
    EXPECT_FLOAT_EQ(walker.time(), 0.25f);

    // Back on: the default clip is already playing, so it goes on from where it was.
    walker.gameObject().setActive(true);
    runFrames(world, 16, 1.f / 64.f);
    EXPECT_THAT(heard.calls, ElementsAre("start", "mid"));
}

TEST_F(ClipAnimationTest, UnknownClipsWarnOnceAndStopEndsPlayback) {
    ClipAnimation& walker = player("Walker");
    EXPECT_FALSE(walker.play("run"));
    EXPECT_FALSE(walker.play("run"));
    EXPECT_TRUE(walker.isPlaying("walk"));
    EXPECT_EQ(log.count("ClipAnimation on \"Walker\": no clip \"run\""), 1u);

    walker.stop();
    EXPECT_FALSE(walker.isPlaying());
    runFrames(world, 64, 1.f / 64.f);
    EXPECT_THAT(probe("Walker").calls, IsEmpty());

    // By name, as a cut-scene signal or a binding would.
    walker.gameObject().sendMessage("play", std::string("fire"));
    EXPECT_TRUE(walker.isPlaying("fire"));
    walker.gameObject().sendMessage("stop");
    EXPECT_FALSE(walker.isPlaying());
}

} // namespace
