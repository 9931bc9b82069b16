/*
 * Drives coroutines owned by a behaviour and checks when they resume, what ends them and how their
 * memory and list entries are used again. Sequencer's routines write a line at each step, with the
 * scaled time or the frame number, and the tests compare those lines after ticking the world by
 * hand. A routine runs up to its first wait inside startRoutine; from then on the world's ticks
 * resume it. The frame number is -1 until the first tick, which is frame 0.
 */
#include "platform/core/RoutineFramePool.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// Writes the scaled time at each step of its routines, for timing assertions.
class Sequencer : public Behaviour {
public:
    std::vector<std::string> events;

    Routine twoWaits() {
        events.push_back("begin@" + now());
        co_await waitSeconds(1.f);
        events.push_back("one@" + now());
        co_await waitSeconds(1.f);
        events.push_back("two@" + now());
    }
    // The line is written before the wait, so the routine lives one resume longer than its last
    // line: frames(2) started in frame 2 writes in frames 2 and 3 and ends in frame 4.
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            events.push_back("frame " + std::to_string(world().clock().currentFrame()));
            co_await nextFrame();
        }
    }
    Routine zeroWait() {
        events.push_back("zero-begin " + std::to_string(world().clock().currentFrame()));
        co_await waitSeconds(0.f);
        events.push_back("zero-end " + std::to_string(world().clock().currentFrame()));
    }
    Routine switchesOwnObjectOff() {
        events.push_back("off");
        // Runs while this very routine is executing, so ending the object's routines must not pull
        // the coroutine away under its own feet. It still gets as far as the next wait, and is not
        // resumed from there.
        gameObject().setActive(false);
        co_await nextFrame();
        events.push_back("never");
    }
    // Waits a frame, then starts itself again under the other of two names, `count` times in all.
    Routine relay(int count) {
        events.push_back("relay " + std::to_string(count));
        co_await nextFrame();
        // The successor starts while this routine is still running, so two coroutine frames are
        // alive at each restart. The name follows the count: relay(3) starts relay(2) under the
        // long name, and relay(2) starts relay(1) as "relay".
        if (count > 1)
            startRoutine(relay(count - 1), count % 2 ? "relayWithANameTooLongToStayInline" : "relay");
    }
    Routine throwsMissing() {
        // Puts the throw into a resume made by the world's tick, not into the startRoutine call of
        // the test.
        co_await nextFrame();
        Ref<GameObject> none;
        none->setName("x");
    }

    // Only twoWaits is registered, which is what lets sendMessage find and start it by name.
    static void reflect(ClassBuilder<Sequencer>& c) { c.method("twoWaits", &Sequencer::twoWaits); }

private:
    std::string now() const {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", world().clock().time());
        return text;
    }
};

// Starts one of the sequencer's routines from its first onUpdate, as game code does.
class UpdateStarter : public Behaviour {
public:
    std::function<Routine(Sequencer&)> routine;
    void onUpdate() override {
        // One start only, in the first update. The routine function must be set before that
        // update, and the object needs a Sequencer, as the pointer is used without a check.
        if (started) return;
        started = true;
        Sequencer& seq = *getComponent<Sequencer>();
        seq.startRoutine(routine(seq));
    }
    static void reflect(ClassBuilder<UpdateStarter>&) {}

private:
    bool started = false;
};

} // namespace
ENGINE_REGISTER(Sequencer)
ENGINE_REGISTER(UpdateStarter)

namespace {

// The world is declared first because the sequencer's initializer creates its object in it.
class RoutineTest : public ::testing::Test {
protected:
    World world;
    Sequencer& seq = world.createObject("seq").addComponent<Sequencer>();
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenResumesOnScaledTime) {
    world.tick(0.1f);
    seq.startRoutine(seq.twoWaits());
    EXPECT_THAT(seq.events, ::testing::ElementsAre("begin@0.10"));
    // Ten frames of 0.1 s take the clock from 0.10 to 1.10, just the second the first wait asks
    // for.
    runFrames(world, 10, 0.1f);
    EXPECT_THAT(seq.events, ::testing::ElementsAre("begin@0.10", "one@1.10"));
    runFrames(world, 10, 0.1f);
    EXPECT_THAT(seq.events, ::testing::ElementsAre("begin@0.10", "one@1.10", "two@2.10"));
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsTimedWaitsButNotFrameWaits) {
    seq.startRoutine(seq.twoWaits());
    seq.startRoutine(seq.frames(3));
    world.clock().setTimeScale(0.f);
    runFrames(world, 100, 0.1f);
    EXPECT_THAT(seq.events, ::testing::ElementsAre("begin@0.00", "frame -1", "frame 0", "frame 1"));
    // The frame waits went on in ticks 0 and 1, but the scaled clock stood still for 100 frames,
    // so the timed wait has its whole second left. Five frames of 0.1 s at scale 2 use it up.
    world.clock().setTimeScale(2.f);
    runFrames(world, 5, 0.1f);
    EXPECT_EQ(seq.events.back(), "one@1.00");
}

TEST_F(RoutineTest, ZeroSecondWaitResumesNextFrame) {
    world.tick(0.1f);
    seq.startRoutine(seq.zeroWait());
    world.tick(0.1f);
    EXPECT_THAT(seq.events, ::testing::ElementsAre("zero-begin 0", "zero-end 1"));
}

// The frame's routines run after its onUpdates: one started there waits from that frame on.
TEST_F(RoutineTest, ARoutineStartedFromOnUpdateResumesInTheNextFrameAtTheEarliest) {
    struct Case {
        const char* name;
        std::function<Routine(Sequencer&)> routine;
        std::vector<std::string> events; // started in frame 2, at 0.30 s
    };
    const std::vector<Case> cases{
        {"a frame", [](Sequencer& s) { return s.frames(2); }, {"frame 2", "frame 3"}},
        {"zero seconds", [](Sequencer& s) { return s.zeroWait(); }, {"zero-begin 2", "zero-end 3"}},
        {"seconds", [](Sequencer& s) { return s.twoWaits(); }, {"begin@0.30", "one@1.30", "two@2.30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, in place of the fixture's, so that the frame numbers start over.
        // Two ticks make frames 0 and 1, and the object created after them starts in frame 2.
        World world;
        runFrames(world, 2, 0.1f);
        GameObject& object = world.createObject("starter");
        Sequencer& seq = object.addComponent<Sequencer>();
        object.addComponent<UpdateStarter>().routine = c.routine;
        world.tick(0.1f); // frame 2: onStart, then the onUpdate that starts the routine
        EXPECT_EQ(seq.events, std::vector<std::string>(c.events.begin(), c.events.begin() + 1))
            << "nothing resumes in the frame it was started";
        // 25 more frames bring the clock from 0.30 to 2.80 s, past the last expected line at 2.30.
        runFrames(world, 25, 0.1f);
        EXPECT_EQ(seq.events, c.events);
    }
}

TEST_F(RoutineTest, StopAllEndsEveryRoutineButDisablingTheBehaviourDoesNot) {
    seq.startRoutine(seq.twoWaits());
    seq.startRoutine(seq.frames(100));
    seq.setEnabled(false);
    // 1.2 s is past the first wait but not the second, and frames(100) is far from done, so both
    // routines are still running when stopAllRoutines is called.
    runFrames(world, 12, 0.1f);
    EXPECT_THAT(seq.events, ::testing::Contains("one@1.00")) << "a disabled behaviour keeps its routines";
    seq.stopAllRoutines();
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(RoutineTest, ARoutineThatSwitchesItsOwnObjectOffEndsSafely) {
    seq.startRoutine(seq.switchesOwnObjectOff());
    runFrames(world, 3);
    EXPECT_THAT(seq.events, ::testing::ElementsAre("off"));
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
    seq.startRoutine(seq.frames(100));
    // From here only the world is asked, as seq refers to a component of the destroyed object.
    world.destroy(seq.gameObject());
    runFrames(world, 3);
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(RoutineTest, AMissingReferenceInsideARoutineLogsOneErrorAndEndsIt) {
    LogCapture log;
    seq.startRoutine(seq.throwsMissing(), "throwsMissing");
    runFrames(world, 3);
    ASSERT_EQ(log.errors().size(), 1u);
    // The name given to startRoutine stands where a hook's name would. Three frames give one line
    // because the routine ended with the throw.
    EXPECT_EQ(log.errors()[0], "Sequencer.throwsMissing on \"seq\": missing reference to a GameObject");
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST_F(RoutineTest, RoutinesStartedByNameThroughTheRegistry) {
    seq.gameObject().sendMessage("twoWaits");
    EXPECT_THAT(seq.events, ::testing::ElementsAre("begin@0.00"));
    EXPECT_EQ(world.routines().size(), 1u);
}

TEST_F(RoutineTest, ARoutineThatStartsItselfAgainReusesTheMemoryOfTheOneBefore) {
    seq.startRoutine(seq.relay(40), "relay");
    runFrames(world, 3); // the first restarts take what a new routine needs; later ones find it spare
    // Taken once the restarts have settled. A steady count afterwards means each new routine takes
    // a frame from the pool and each ended one gives a frame back.
    const size_t spare = RoutineFramePool::spareFrames();
    ASSERT_GT(spare, 0u) << "an ended routine's frame is kept for the next one";
    for (int frame = 3; frame < 39; ++frame) {
        world.tick(1.f / 60.f);
        ASSERT_EQ(RoutineFramePool::spareFrames(), spare) << "frame " << frame;
        const auto running = world.routines().running();
        ASSERT_EQ(running.size(), 1u);
        // The tick in round 3 resumes relay(37), which is odd and so starts its successor under
        // the long name. Alternating short and long names shows that an entry used again takes on
        // the new name in full.
        EXPECT_EQ(running[0].name, (40 - frame) % 2 ? "relayWithANameTooLongToStayInline" : "relay");
    }
    runFrames(world, 3);
    EXPECT_EQ(world.routines().size(), 0u);
    ASSERT_EQ(seq.events.size(), 40u);
    EXPECT_EQ(seq.events.back(), "relay 1");
}

// Ended routines leave from the middle of the list and their entries are taken again by later
// starts: the ones still running keep their start order, a restart goes to the end.
TEST_F(RoutineTest, RoutinesKeepTheirStartOrderWhileOthersEndAndRestartAmongThem) {
    seq.startRoutine(seq.frames(100), "keeper");
    seq.startRoutine(seq.frames(2), "short");
    seq.startRoutine(seq.relay(3), "relay");
    seq.startRoutine(seq.frames(100), "tail");
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& routine : world.routines().running())
            found.emplace_back(routine.name);
        return found;
    };
    using ::testing::ElementsAre;
    EXPECT_THAT(names(), ElementsAre("keeper", "short", "relay", "tail"));
    world.tick(1.f / 60.f);
    // The first relay has ended and its successor stands behind "tail". "short" is still listed,
    // since its second line came in this tick and it ends in the next.
    EXPECT_THAT(names(), ElementsAre("keeper", "short", "tail", "relayWithANameTooLongToStayInline"));
    world.tick(1.f / 60.f); // the last relay takes an entry the first one left
    EXPECT_THAT(names(), ElementsAre("keeper", "tail", "relay"));
    world.tick(1.f / 60.f);
    EXPECT_THAT(names(), ElementsAre("keeper", "tail"));
    EXPECT_EQ(world.routines().size(), 2u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    LogCapture log;
    seq.gameObject().setActive(false);
    // The argument is made before startRoutine can refuse it, yet no "begin" line appears: calling
    // twoWaits() only creates the coroutine, and its body waits for an accepted start. The id 0
    // means that nothing was started.
    EXPECT_EQ(seq.startRoutine(seq.twoWaits(), "twoWaits"), 0u);
    EXPECT_TRUE(seq.events.empty());
    EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
