/*
 * Checks when and in which order the world runs the hooks of behaviours: on load, on switching
 * objects or behaviours on and off, in each frame, in physics steps and on destruction. Recorders
 * and the Cascade class append "hook:label" entries to one shared log, and the tests compare it
 * with exact sequences. Tests clear the log between stages, so that each comparison covers only
 * the action just taken.
 */
#include "platform/scene/SceneManager.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // The log is not part of the fixture, so entries left by an earlier test would otherwise show
    // up in this one.
    void SetUp() override { hookLog().clear(); }

    // Finds a recorder by its label, disabled ones included, as the test that enables C relies on.
    // A missing label throws, which fails the test at once instead of handing back a null
    // reference.
    Recorder& recorder(const std::string& label) {
        Recorder* found = nullptr;
        for (Recorder* r : world.findObjectsOfType<Recorder>())
            if (r->label == label) found = r;
        if (!found) throw std::runtime_error("no recorder " + label);
        return *found;
    }
    // Leaves out the late and physics entries. Physics entries would make exact sequences fragile:
    // a frame of 1/60 s is shorter than the 0.02 s step, so some frames have a step and others
    // none.
    std::vector<std::string> frameHooks() const { return without(hookLog(), {"late", "physics"}); }

    World world;
    TempDir dir;
};

// The tests address the roots by index, so their order matters: 0 is A with its child B, 1 is Off,
// 2 is C. C carries two recorders, the first one disabled, to show that a behaviour can be off
// while its object is on.
const char* threeObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "A"}],
   "children": [{"name": "B", "components": [{"type": "Recorder", "label": "B"}]}]},
  {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "Off"}]},
  {"name": "C", "components": [{"type": "Recorder", "label": "C", "enabled": false},
                               {"type": "Recorder", "label": "C2"}]}
]})";

TEST_F(LifecycleTest, LoadRunsCreateAndEnableInFileOrderThenStartsBeforeTheFirstUpdate) {
    loadSceneText(world, threeObjects, dir);
    // Nothing of the inactive object runs; the disabled behaviour is created but not enabled.
    EXPECT_THAT(hookLog(), ElementsAre("create:A", "enable:A", "create:B", "enable:B", "create:C",
                                       "create:C2", "enable:C2"));
    hookLog().clear();
    world.tick(1.f / 60.f);
    EXPECT_THAT(hookLog(), ElementsAre("start:A", "start:B", "start:C2", "update:A", "update:B", "update:C2",
                                       "late:A", "late:B", "late:C2"));
}

TEST_F(LifecycleTest, ObjectsCreatedOrActivatedMidFrameStartInTheNextFrame) {
    loadSceneText(world, threeObjects, dir);
    world.tick(1.f / 60.f);
    hookLog().clear();
    recorder("A").onUpdateAction = [](Recorder& self) {
        // Cleared so that the second tick does not make another object.
        self.onUpdateAction = nullptr;
        GameObject& made = self.world().createObject("Made");
        made.addComponent<Recorder>().label =
            "Made";                               // hooks run inside addComponent, before the label is set
        self.world().roots()[1]->setActive(true); // "Off"
    };
    world.tick(1.f / 60.f);
    // Create and enable run inside the calls that cause them, hence between the updates of A and
    // B. Neither new behaviour starts or updates in this frame.
    EXPECT_THAT(frameHooks(), ElementsAre("update:A", "create:", "enable:", "create:Off", "enable:Off",
                                          "update:B", "update:C2"));
    hookLog().clear();
    world.tick(1.f / 60.f);
    // Starts come in the order the behaviours became due; new ones update after the older ones.
    EXPECT_THAT(frameHooks(), ElementsAre("start:Made", "start:Off", "update:A", "update:B", "update:C2",
                                          "update:Made", "update:Off"));
}

TEST_F(LifecycleTest, EnablingADisabledBehaviourRunsEnableThenStartNextFrame) {
    loadSceneText(world, threeObjects, dir);
    world.tick(1.f / 60.f);
    hookLog().clear();
    recorder("C").setEnabled(true);
    // No second create: that hook already ran at load, although the behaviour was disabled.
    EXPECT_THAT(hookLog(), ElementsAre("enable:C"));
    hookLog().clear();
    world.tick(1.f / 60.f);
    EXPECT_EQ(frameHooks().front(), "start:C");
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndStopsItsRoutines) {
    loadSceneText(world, threeObjects, dir);
    world.tick(1.f / 60.f);
    Recorder& b = recorder("B");
    b.startRoutine(b.Wait(0.1f), "Wait");
    // The routine is registered as soon as it is started, without waiting for a tick.
    EXPECT_EQ(world.routines().countOf(b), 1u);
    hookLog().clear();
    world.roots()[0]->setActive(false);
    // The hooks run inside setActive, parent before child, and the routine is gone by the time it
    // returns.
    EXPECT_THAT(hookLog(), ElementsAre("disable:A", "disable:B"));
    EXPECT_EQ(world.routines().countOf(b), 0u);
    hookLog().clear();
    runFrames(world, 10);
    EXPECT_TRUE(std::find(hookLog().begin(), hookLog().end(), "wait-end:B") == hookLog().end());
    EXPECT_TRUE(std::find(hookLog().begin(), hookLog().end(), "update:A") == hookLog().end());
    // Back on: enable again, but no second create or start.
    hookLog().clear();
    world.roots()[0]->setActive(true);
    world.tick(1.f / 60.f);
    // Re-enabled behaviours update after those that stayed on.
    EXPECT_THAT(frameHooks(), ElementsAre("enable:A", "enable:B", "update:C2", "update:A", "update:B"));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    loadSceneText(world, threeObjects, dir);
    world.tick(1.f / 60.f);
    // A Ref tests false once its object is destroyed, so it can still be asked after the frame,
    // when a plain pointer would dangle.
    Ref<GameObject> a(world.roots()[0].get());
    Ref<GameObject> b(&a->child(0));
    recorder("C2").onUpdateAction = [&](Recorder& self) {
        self.world().destroy(*a);
        EXPECT_TRUE(a) << "still there until the frame ends";
    };
    hookLog().clear();
    world.tick(1.f / 60.f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // A and B had updated before C2 asked for the destruction; their disable hooks run only after
    // the updates.
    EXPECT_THAT(frameHooks(), ElementsAre("update:A", "update:B", "update:C2", "disable:A", "disable:B"));
}

TEST_F(LifecycleTest, DelayedDestructionWaitsScaledTime) {
    loadSceneText(world, threeObjects, dir);
    Ref<GameObject> c(world.roots()[2].get());
    world.destroy(*c, 0.5f);
    runFrames(world, 20, 0.02f); // 0.4 s
    EXPECT_TRUE(c);
    // Six more frames reach 0.52 s, just past the delay of 0.5 s.
    runFrames(world, 6, 0.02f);
    EXPECT_FALSE(c);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTimeAndStopAtScaleZero) {
    loadSceneText(world,
                  R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "label": "P"}]}]})", dir);
    auto physicsCount = [] { return std::count(hookLog().begin(), hookLog().end(), "physics:P"); };
    runFrames(world, 30, 1.f / 30.f); // 1 s at the default 0.02 s step
    // 1 s / 0.02 s = 50 steps in 30 frames: a frame of 0.033 s holds one or two steps, and the
    // time left over carries into the next frame.
    EXPECT_EQ(physicsCount(), 50);
    hookLog().clear();
    world.clock().setTimeScale(0.f);
    runFrames(world, 30, 1.f / 30.f);
    EXPECT_EQ(physicsCount(), 0);
    world.clock().setTimeScale(0.25f);
    world.clock().setPhysicsStep(0.005f);
    runFrames(world, 30, 1.f / 30.f); // 0.25 s of scaled time
    // 0.25 s / 0.005 s = 50 steps, all from this last run, since the frames at scale zero added
    // none.
    EXPECT_EQ(physicsCount(), 50);
}

TEST_F(LifecycleTest, FrameTimeReadsThePhysicsStepInsidePhysicsSteps) {
    // Keeps the frame time as seen from inside a physics step.
    struct Probe : Behaviour {
        float seen = 0.f;
        void onPhysicsStep() override { seen = world().clock().deltaTime(); }
    };
    GameObject& o = world.createObject("probe");
    Probe& probe = o.addComponent<Probe>();
    // Three frames make 0.1 s, enough for several steps; outside them the frame time would be 1/30
    // s, not 0.02 s.
    runFrames(world, 3, 1.f / 30.f);
    EXPECT_FLOAT_EQ(probe.seen, 0.02f);
}

// Switches another object off (or on) when it is itself switched, so that one switch cascades.
class Cascade : public Behaviour {
public:
    std::string label;
    // Left empty, it ends the chain.
    Ref<GameObject> next;
    void onEnable() override { passOn("enable", true); }
    void onDisable() override { passOn("disable", false); }
    static void reflect(ClassBuilder<Cascade>&) {}

private:
    void passOn(const char* hook, bool active) {
        // Logged before the switch is passed on, because setActive runs the other object's hooks
        // before it returns; the outer entry therefore precedes the nested ones.
        hookLog().push_back(std::string(hook) + ":" + label);
        if (next) next->setActive(active);
    }
};

TEST_F(LifecycleTest, ASwitchThatCascadesThroughHooksReachesEveryBehaviourInOrder) {
    // A (a1 -> B, a2), B (b1 -> C, b2), C (c1): switching A runs B's and C's hooks inside a1's.
    auto cascade = [&](GameObject& parent, const char* label, GameObject* next) {
        // The enable hook runs inside addComponent, while next is still empty, so building the
        // chain switches nothing. It does log entries, which is why the log is cleared before the
        // first switch.
        auto& c = world.createObject(label, &parent).addComponent<Cascade>();
        c.label = label;
        if (next) c.next = Ref<GameObject>(*next);
    };
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    GameObject& c = world.createObject("C");
    cascade(a, "a1", &b);
    cascade(a, "a2", nullptr);
    cascade(b, "b1", &c);
    cascade(b, "b2", nullptr);
    cascade(c, "c1", nullptr);
    hookLog().clear();
    a.setActive(false);
    // Depth first: b1 and c1 run inside a1's hook, then B goes on with b2, and A reaches a2 last.
    // The nested switches must not make an outer one skip its remaining behaviours.
    EXPECT_THAT(hookLog(), ElementsAre("disable:a1", "disable:b1", "disable:c1", "disable:b2", "disable:a2"));
    hookLog().clear();
    a.setActive(true);
    // Switching on uses the same order, not the reverse.
    EXPECT_THAT(hookLog(), ElementsAre("enable:a1", "enable:b1", "enable:c1", "enable:b2", "enable:a2"));
}

} // namespace
ENGINE_REGISTER(Cascade)
