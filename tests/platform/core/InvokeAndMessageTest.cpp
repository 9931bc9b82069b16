/*
 * Checks calls scheduled by method name and messages sent by name up a chain of three nested
 * objects. Each object carries a Recorder that counts what it handled and keeps the last amount.
 * Scheduled calls need world ticks to come due, while messages are delivered inside the send call,
 * so those tests run no frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Recorder.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace testing_support;

namespace {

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

TEST_F(InvokeAndMessageTest, AMessageWithTheWrongArgumentLogsAnError) {
    LogCapture log;
    leaf.sendMessage("Hit", std::string("strong"));
    EXPECT_EQ(onLeaf.received, 0);
    EXPECT_THAT(log.errors(), ::testing::ElementsAre("Recorder.Hit on \"leaf\": needs a float argument, got string"));
}

} // namespace
