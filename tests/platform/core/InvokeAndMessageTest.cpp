#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// Passes each hit on to the objects it names, as a shot that sets off an explosion does.
class Relay : public Behaviour {
public:
    std::vector<Ref<GameObject>> targets;
    void Hit(float amount) {
        for (const Ref<GameObject>& target : targets)
            if (GameObject* object = target.get()) object->sendMessage("Hit", amount / 2.f);
    }
    static void reflect(ClassBuilder<Relay>& c) { c.method("Hit", &Relay::Hit); }
};

class InvokeAndMessageTest : public ::testing::Test {
protected:
    World world;
    // Declaration order matters: each reference is initialised from members above it, so parents
    // come before children and objects before their recorders.
    GameObject& root = world.createObject("root");
    GameObject& middle = world.createObject("middle", &root);
    GameObject& leaf = world.createObject("leaf", &middle);
    Recorder& onRoot = root.addComponent<Recorder>();
    Recorder& onMiddle = middle.addComponent<Recorder>();
    Recorder& onLeaf = leaf.addComponent<Recorder>();
};

TEST_F(InvokeAndMessageTest, DelayedCallRunsOnceInTheFirstFrameAtItsTime) {
    onLeaf.invoke("Ping", 0.5f);
    // 24 frames reach 0.48 s, just short of the delay; the 25th reaches 0.5 s.
    runFrames(world, 24, 0.02f);
    EXPECT_EQ(onLeaf.received, 0);
    world.tick(0.02f);
    EXPECT_EQ(onLeaf.received, 1);
    runFrames(world, 50, 0.02f);
    EXPECT_EQ(onLeaf.received, 1);
}

TEST_F(InvokeAndMessageTest, RepeatingCallKeepsRunningWhileInactiveAndEndsWithTheObject) {
    onLeaf.invokeRepeating("Ping", 0.f, 0.15f);
    runFrames(world, 30, 0.05f); // 1.5 s: calls at 0, 0.15, ... 1.35 and 1.5
    EXPECT_EQ(onLeaf.received, 11);
    leaf.setActive(false);
    runFrames(world, 3, 0.05f);
    // The three frames run from 1.5 s to 1.65 s, when the twelfth call falls due although the
    // object is inactive.
    EXPECT_EQ(onLeaf.received, 12);
    EXPECT_TRUE(onLeaf.isInvoking("Ping"));
    world.destroy(leaf);
    runFrames(world, 10, 0.05f);
    EXPECT_EQ(world.invokes().size(), 0u);
}

TEST_F(InvokeAndMessageTest, CancelAndUnknownMethods) {
    LogCapture log;
    onLeaf.invokeRepeating("Ping", 0.f, 0.1f);
    // Cancelled before any tick: even with a delay of 0, the first call waits for a frame and is
    // not made inside invokeRepeating.
    onLeaf.cancelInvoke("Ping");
    onLeaf.invoke("NoSuchMethod", 0.f);
    runFrames(world, 5);
    EXPECT_EQ(onLeaf.received, 0);
    EXPECT_THAT(log.errors(), ::testing::ElementsAre("Recorder: no method \"NoSuchMethod\" to call later"));
}

TEST_F(InvokeAndMessageTest, MessagesGoToTheObjectThenEachParentActiveOnly) {
    leaf.sendMessageUpwards("Hit", -32.f);
    EXPECT_EQ(onLeaf.received + onMiddle.received + onRoot.received, 3);
    EXPECT_FLOAT_EQ(onRoot.lastAmount, -32.f);
    // An int argument reaches a float parameter.
    middle.sendMessageUpwards("Hit", 5);
    EXPECT_FLOAT_EQ(onRoot.lastAmount, 5.f);
    // Sent from the middle, the message goes upwards only, so the leaf keeps its count of 1.
    EXPECT_EQ(onLeaf.received, 1);
    // Inactive objects on the way are skipped; a message nobody handles is fine.
    middle.setActive(false);
    leaf.sendMessageUpwards("Ping");
    // The root counts one message from each of the three sends; the middle stays at 2 because it
    // missed the last.
    EXPECT_EQ(onRoot.received, 3);
    EXPECT_EQ(onMiddle.received, 2);
    root.sendMessageUpwards("Nobody");
}

TEST_F(InvokeAndMessageTest, AMessageSentFromAReceiverReachesAllItsOwnReceiversAndTheOuterOnesGoOn) {
    // The relay answers first on the leaf; its messages go to objects with many receivers each, so
    // the nested calls note more receivers than the outer one did.
    GameObject& crowd = world.createObject("crowd");
    std::vector<Recorder*> inCrowd;
    for (int i = 0; i < 40; ++i)
        inCrowd.push_back(&crowd.addComponent<Recorder>());
    GameObject& relayObject = world.createObject("relay");
    auto& relay = relayObject.addComponent<Relay>();
    relay.targets = {crowd, leaf, crowd};
    Recorder& afterRelay = relayObject.addComponent<Recorder>();
    relayObject.sendMessage("Hit", 8.f);
    EXPECT_EQ(afterRelay.received, 1);
    EXPECT_FLOAT_EQ(afterRelay.lastAmount, 8.f);
    for (const Recorder* r : inCrowd)
        EXPECT_EQ(r->received, 2);
    EXPECT_EQ(onLeaf.received, 1);
    EXPECT_FLOAT_EQ(onLeaf.lastAmount, 4.f);
    // The same once more, now that the receivers' room has grown: nothing is left over from before.
    relayObject.sendMessage("Hit", 2.f);
    EXPECT_EQ(afterRelay.received, 2);
    EXPECT_EQ(inCrowd.front()->received, 4);
    EXPECT_EQ(onLeaf.received, 2);
}

TEST_F(InvokeAndMessageTest, AMessageWithTheWrongArgumentLogsAnError) {
    LogCapture log;
    leaf.sendMessage("Hit", std::string("strong"));
    EXPECT_EQ(onLeaf.received, 0);
    EXPECT_THAT(log.errors(),
                ::testing::ElementsAre("Recorder.Hit on \"leaf\": needs a float argument, got string"));
}

} // namespace

ENGINE_REGISTER(Relay)
