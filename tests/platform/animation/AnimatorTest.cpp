#include "platform/animation/Animator.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// A turret: idles, fires while "Fire" is set, flinches on "hit" and goes back when the flinch has
// played, and dies from anywhere on "dead". Steps of 1/64 s keep the times exact.
const char* const turretScene = R"({"objects": [{"name": "Robot", "components": [{"type": "Animator",
  "avatar": "idle", "controller": {
    "states": [{"name": "Idle", "length": 1, "loop": true, "pose": {"spin": [0, 90, 0]}},
               {"name": "Fire", "length": 0.5, "loop": true, "pose": {"bob": 0.25, "scale": [1, 2, 1]}},
               {"name": "Hit", "length": 0.5},
               {"name": "Die", "length": 2}],
    "parameters": [{"name": "Fire", "type": "bool"}, {"name": "hit", "type": "trigger"},
                   {"name": "dead", "type": "trigger"}, {"name": "Armed", "type": "bool", "default": true}],
    "transitions": [
      {"from": "Any", "to": "Die", "conditions": ["dead"]},
      {"from": "Idle", "to": "Fire", "conditions": [{"parameter": "Fire", "value": true}, "Armed"]},
      {"from": "Fire", "to": "Idle", "conditions": [{"parameter": "Fire", "value": false}], "duration": 0.25},
      {"from": "Idle", "to": "Hit", "conditions": ["hit"]},
      {"from": "Hit", "to": "Idle", "exitTime": 1}],
    "defaultState": "Idle",
    "avatars": {"idle": {}, "fire": {"Idle": {"flash": [1, 0, 0, 1]}}}}}]}]})";

constexpr float step = 1.f / 64.f;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadSceneText(world, turretScene, dir);
        animator = world.find("Robot")->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
    }
    void frames(int count) { runFrames(world, count, step); }

    TempDir dir;
    World world;
    LogCapture log;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, BoolsMoveBetweenStatesAndBlendOverTheTransitionsDuration) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    frames(10);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 10 * step);

    animator->setBool("Fire", true);
    EXPECT_TRUE(animator->getBool("Fire"));
    frames(1); // the same frame's step takes the transition
    EXPECT_EQ(animator->currentStateName(), "Fire");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    EXPECT_FALSE(animator->isInTransition());

    // A bool is not consumed: setting it again changes nothing, the state loops on.
    frames(40);
    EXPECT_EQ(animator->currentStateName(), "Fire");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 40 * step / 0.5f);

    animator->setBool("Fire", false);
    frames(1);
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "Fire");
    EXPECT_EQ(animator->nextStateName(), "Idle");
    frames(15); // 0.25 s of blend is 16 steps
    EXPECT_TRUE(animator->isInTransition());
    frames(1);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(animator->nextStateName(), "");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 16 * step); // Idle played on during the blend

    // Every condition must hold: with "Armed" cleared, "Fire" alone does not leave Idle.
    animator->setBool("Armed", false);
    animator->setBool("Fire", true);
    frames(5);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_THAT(log.warnings(), ::testing::IsEmpty());
}

TEST_F(AnimatorTest, ATriggerIsConsumedOnceByTheTransitionThatUsesIt) {
    animator->setTrigger("hit");
    EXPECT_TRUE(animator->getBool("hit"));
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FALSE(animator->getBool("hit"));

    // Set again while no transition out of Hit uses it: it waits, and takes Idle -> Hit once more
    // after the flinch has played (exit time 1 of 0.5 s = 32 steps).
    animator->setTrigger("hit");
    frames(31);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_LT(animator->normalizedTime(), 1.f);
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->getBool("hit"));
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FALSE(animator->getBool("hit"));
    frames(32);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    frames(5);
    EXPECT_EQ(animator->currentStateName(), "Idle"); // nothing left to take it again

    // A reset trigger fires nothing.
    animator->setTrigger("hit");
    animator->resetTrigger("hit");
    frames(3);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndNeverReenterTheCurrentState) {
    animator->setBool("Fire", true);
    frames(3);
    ASSERT_EQ(animator->currentStateName(), "Fire");
    animator->setTrigger("dead");
    animator->setBool("Fire", false); // Fire -> Idle would hold too; "Any" wins
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Die");
    EXPECT_FALSE(animator->isInTransition());

    frames(64);
    animator->setTrigger("dead");
    frames(10);
    EXPECT_EQ(animator->currentStateName(), "Die");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 74 * step / 2.f); // not restarted
    EXPECT_TRUE(animator->getBool("dead"));                       // and not consumed

    // A state that does not loop holds its end while its time counts on.
    frames(64);
    EXPECT_GT(animator->normalizedTime(), 1.f);
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndEndsABlend) {
    animator->play("Hit");
    EXPECT_EQ(animator->currentStateName(), "Hit"); // before any frame
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    frames(32);
    EXPECT_EQ(animator->currentStateName(), "Idle"); // the exit-time transition still applies

    animator->setBool("Fire", true);
    frames(1);
    animator->setBool("Fire", false);
    frames(4);
    ASSERT_TRUE(animator->isInTransition());
    animator->play("Fire");
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentStateName(), "Fire");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);

    // Named calls reach it too (cut-scene signals, animation events, bindings).
    animator->gameObject().sendMessage("play", std::string("Die"));
    EXPECT_EQ(animator->currentStateName(), "Die");
}

TEST_F(AnimatorTest, ADisabledOrInactiveAnimatorHoldsItsState) {
    frames(8);
    animator->setEnabled(false);
    animator->setBool("Fire", true);
    frames(20);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 8 * step);
    EXPECT_TRUE(animator->getBool("Fire")); // parameters still take values

    animator->setEnabled(true);
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Fire");

    animator->play("Hit");
    animator->gameObject().setActive(false);
    frames(64);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    animator->gameObject().setActive(true);
    frames(16);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.5f);
}

TEST_F(AnimatorTest, AdvancesOnScaledTime) {
    world.clock().setTimeScale(0.f);
    frames(10);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.f);
    world.clock().setTimeScale(0.5f);
    frames(10);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 5 * step);
}

TEST_F(AnimatorTest, PoseSetsOverrideTheStatesPosesAndBlendAcrossTransitions) {
    frames(16); // a quarter of Idle: a quarter turn of its 90 degrees a second
    const PoseSample idle = animator->pose();
    EXPECT_FLOAT_EQ(idle.flash.a, 0.f);
    const Vec3 facing = idle.rotation * axes::forward;
    EXPECT_NEAR(facing.x, std::sin(glm::radians(22.5f)), 1e-5f);

    animator->setAvatar("fire");
    EXPECT_EQ(animator->avatar, "fire");
    const PoseSample angry = animator->pose();
    EXPECT_EQ(angry.flash, (Color{1.f, 0.f, 0.f, 1.f}));
    EXPECT_EQ(AnimationSystem::poseOf(animator->gameObject()), angry); // what the renderer shows
    EXPECT_EQ(angry.rotation, idle.rotation);                          // only the parts the set gives change

    animator->setAvatar("nope");
    animator->setAvatar("nope");
    EXPECT_EQ(animator->avatar, "fire");
    EXPECT_EQ(log.count("Animator on \"Robot\": no pose set \"nope\""), 1u);
    animator->setAvatar("");
    EXPECT_FLOAT_EQ(animator->pose().flash.a, 0.f);

    // Halfway through the 0.25 s blend from Fire (scale y 2) back to Idle (scale 1).
    animator->setBool("Fire", true);
    frames(1);
    animator->setBool("Fire", false);
    frames(1); // the blend starts
    frames(8);
    EXPECT_NEAR(animator->pose().scale.y, 1.5f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownNamesWarnOncePerNameAndChangeNothing) {
    animator->setBool("Nope", true);
    animator->setBool("Nope", false);
    EXPECT_FALSE(animator->getBool("Nope"));
    animator->setTrigger("Nope");
    animator->play("Nowhere");
    animator->play("Nowhere");
    animator->setTrigger("Fire"); // a bool, not a trigger
    animator->setTrigger("Fire");
    animator->setBool("hit", true); // a trigger, not a bool
    frames(3);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_FALSE(animator->getBool("Fire"));
    EXPECT_FALSE(animator->getBool("hit"));
    EXPECT_THAT(log.warnings(),
                ::testing::ElementsAre(::testing::HasSubstr("Animator on \"Robot\": no parameter \"Nope\""),
                                       ::testing::HasSubstr("no state \"Nowhere\""),
                                       ::testing::HasSubstr("\"Fire\" is not a trigger parameter"),
                                       ::testing::HasSubstr("\"hit\" is not a bool parameter")));
    EXPECT_THAT(log.errors(), ::testing::IsEmpty());
}

TEST(AnimatorCodeTest, AnAnimatorMadeInCodeStartsInItsControllersDefaultState) {
    World world;
    LogCapture log;
    GameObject& object = world.createObject("Made");
    Animator& animator = object.addComponent<Animator>();
    EXPECT_EQ(animator.currentStateName(), ""); // no states yet
    animator.play("Walk");
    EXPECT_EQ(log.count("Animator on \"Made\": no state \"Walk\""), 1u);

    AnimatorController controller;
    controller.states = {{"Stand", 1.f, true, {}}, {"Walk", 0.5f, true, {}}};
    controller.defaultState = 1;
    animator.setController(controller);
    EXPECT_EQ(animator.currentStateName(), "Walk");
    runFrames(world, 4, 1.f / 16.f);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.5f);
}

} // namespace
