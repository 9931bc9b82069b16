/*
 * Checks how animation data is read from scene JSON, for the state machine of an Animator and the
 * clip list of a ClipAnimation. One test feeds in broken scenes and compares the whole error
 * message, file, path and reason, while making sure that the scene already loaded stays. The other
 * loads valid data, writes it out, reads it into a second world and compares the two, then copies
 * the object to see what a copy takes along. Both build their scenes from small text helpers, so
 * the component under test is at a known path.
 */
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/Prefab.h"
#include "platform/core/World.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// Wraps the text in a scene with a single object, so the first component is at
// /objects/0/components/0 in every error path. The text may hold several components separated by
// commas, which the second test uses.
std::string sceneWith(const std::string& component) {
    return R"({"objects": [{"name": "Model", "components": [)" + component + "]}]}";
}

// The extra properties are put in front of "controller", so they have to end with a comma, as in
// "avatar": "angry", with a space after it.
std::string animatorWith(const std::string& controller, const std::string& more = "") {
    return sceneWith(R"({"type": "Animator", )" + more + R"("controller": )" + controller + "}");
}

TEST(AnimationDataTest, BrokenControllersAndClipsAreRefusedWithThePathAndReason) {
    // These are fragments without the outer braces. A case joins them with its own part and adds
    // the braces, which keeps the one faulty piece easy to see.
    const std::string states = R"("states": [{"name": "A"}, {"name": "B"}])";
    const std::string parameters =
        R"("parameters": [{"name": "go", "type": "bool"}, {"name": "t", "type": "trigger"}])";
    struct Case {
        std::string json;
        std::string expected; // after "file: "
    };
    // The two path prefixes are joined to each case's own ending: a second state named like the
    // first gives the controller's path plus /states/1/name, pointing at the repeat and not at the
    // first use.
    const std::string c = "at /objects/0/components/0/controller";
    const std::string clip = "at /objects/0/components/0/clips";
    // Each case has a single fault, so the message cannot depend on which of several problems is
    // found first. The path ends at the faulty value, or at the object around it when a property
    // is missing. In the event case, 0.75 lies after the clip's length of 0.5; an event exactly at
    // the end is accepted, as the next test shows with 1.5 in a clip of 1.5 s.
    const Case cases[] = {
        {animatorWith(R"({"states": [{"name": "A"}, {"name": "A"}]})"),
         c + "/states/1/name: state \"A\" is declared twice"},
        {animatorWith(R"({"states": [{"name": "A", "length": -1}]})"),
         c + "/states/0/length: \"length\" must not be negative"},
        {animatorWith(R"({"states": [{"name": "Any"}]})"),
         c + "/states/0/name: \"Any\" stands for every state and cannot name one"},
        {animatorWith(R"({"states": [{"name": "A", "lenght": 1}]})"),
         c + "/states/0/lenght: unknown property \"lenght\" of a state"},
        {animatorWith(R"({"states": [{"name": "A", "pose": {"spin": [0, "fast", 0]}}]})"),
         c + "/states/0/pose/spin/1: expected a number, got string"},
        {animatorWith(R"({"states": [{"length": 1}]})"), c + "/states/0: missing \"name\""},
        {animatorWith("{" + states + R"(, "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})"),
         c + "/transitions/0/to: no state named \"C\""},
        {animatorWith("{" + states + R"(, "transitions": [{"from": "Z", "to": "A", "exitTime": 1}]})"),
         c + "/transitions/0/from: no state named \"Z\""},
        {animatorWith("{" + states + R"(, "transitions": [{"from": "A", "to": "Any", "exitTime": 1}]})"),
         c + "/transitions/0/to: no state named \"Any\""},
        {animatorWith("{" + states + R"(, "defaultState": "Idle"})"),
         c + "/defaultState: no state named \"Idle\""},
        {animatorWith("{" + states + "," + parameters +
                      R"(, "transitions": [{"from": "A", "to": "B", "conditions": ["jump"]}]})"),
         c + "/transitions/0/conditions/0: no parameter named \"jump\""},
        {animatorWith(
             "{" + states + "," + parameters +
             R"(, "transitions": [{"from": "A", "to": "B", "conditions": ["t", {"parameter": "run", "value": true}]}]})"),
         c + "/transitions/0/conditions/1/parameter: no parameter named \"run\""},
        {animatorWith(
             "{" + states + "," + parameters +
             R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "t", "value": false}]}]})"),
         c + "/transitions/0/conditions/0/value: trigger \"t\" can only be waited for, not required to be "
             "false"},
        {animatorWith("{" + states + R"(, "transitions": [{"from": "Any", "to": "B"}]})"),
         c + "/transitions/0: a transition needs a condition or an exit time, or it would fire every frame"},
        {animatorWith("{" + states + R"(, "transitions": [{"from": "A", "to": "B", "exitTime": -0.5}]})"),
         c + "/transitions/0/exitTime: \"exitTime\" must not be negative"},
        {animatorWith("{" + states +
                      R"(, "transitions": [{"from": "A", "to": "B", "exitTime": 1, "duration": -1}]})"),
         c + "/transitions/0/duration: \"duration\" must not be negative"},
        {animatorWith(R"({"parameters": [{"name": "speed", "type": "float"}]})"),
         c + "/parameters/0/type: unknown parameter type \"float\" (expected \"bool\" or \"trigger\")"},
        {animatorWith(
             R"({"parameters": [{"name": "go", "type": "bool"}, {"name": "go", "type": "trigger"}]})"),
         c + "/parameters/1/name: parameter \"go\" is declared twice"},
        {animatorWith("{" + states + R"(, "avatars": {"angry": {"A": {}, "Nope": {"flash": [1, 0, 0]}}}})"),
         c + "/avatars/angry/Nope: no state named \"Nope\""},
        {animatorWith("{" + states + R"(, "avatars": {"angry": {"A": {"glow": 1}}}})"),
         c + "/avatars/angry/A/glow: unknown property \"glow\" of a pose"},
        {animatorWith("{" + states + R"(, "avatars": {"calm": {}}})", R"("avatar": "angry", )"),
         c + ": avatar \"angry\" is not a pose set of the animator's controller"},
        {animatorWith("[]"), c + ": expected an animation controller, got array"},

        {sceneWith(R"({"type": "ClipAnimation", "clips": [{"name": "walk", "length": -2}]})"),
         clip + "/0/length: \"length\" must not be negative"},
        {sceneWith(R"({"type": "ClipAnimation", "clips": [{"name": "walk", "length": 0, "loop": true}]})"),
         clip + "/0/length: a looping clip needs a length above 0"},
        {sceneWith(R"({"type": "ClipAnimation", "clips": [{"name": "walk", "length": 0.5,
            "events": [{"time": 0.75, "method": "Step"}]}]})"),
         clip + "/0/events/0/time: the event comes after the clip's end (0.5 s)"},
        {sceneWith(R"({"type": "ClipAnimation", "clips": [{"name": "walk", "events": [{"time": 0.5}]}]})"),
         clip + "/0/events/0: missing \"method\""},
        {sceneWith(
             R"({"type": "ClipAnimation", "clips": [{"name": "walk", "events": [{"method": "Step", "arg": [1]}]}]})"),
         clip + "/0/events/0/arg: expected an argument (a number, a boolean or a string), got array"},
        {sceneWith(R"({"type": "ClipAnimation", "clips": [{"name": "walk"}, {"name": "walk"}]})"),
         clip + "/1/name: clip \"walk\" is declared twice"},
        {sceneWith(R"({"type": "ClipAnimation", "defaultClip": "run", "clips": [{"name": "walk"}]})"),
         "at /objects/0/components/0/defaultClip: default clip \"run\" is not one of the clips"},
    };
    TempDir dir;
    World world;
    // This scene is there to be kept: a load that fails must not have taken down what was running
    // before.
    loadSceneText(world, R"({"objects": [{"name": "Kept"}]})", dir);
    for (const Case& k : cases) {
        // Adds the case's JSON to any failure message, since all cases share the same lines of
        // code.
        SCOPED_TRACE(k.json);
        const auto file = dir.write("bad.json", k.json);
        try {
            world.scenes().loadFileNow(file);
            // Reached only when the load did not throw, which means that broken data was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            // The full text is compared and not just a part of it, so a change to the wording or
            // to the path has to be made here as well.
            EXPECT_EQ(std::string(e.what()), file.string() + ": " + k.expected);
        }
        // Checked after every case, because the same world is used for all of them and a lost
        // scene would otherwise stay hidden until the end.
        EXPECT_NE(world.find("Kept"), nullptr);
    }
}

TEST(AnimationDataTest, ControllersAndClipsSurviveTheDumpAndCopiesStartAfresh) {
    // The controller uses each kind of data once or more: poses, a bool with a default, a trigger,
    // both ways of writing a condition, a blend duration, an exit time and a pose set. A field
    // forgotten in writing or reading would make the comparison below fail.
    const std::string controller = R"({
      "states": [{"name": "Idle", "length": 2, "loop": true, "pose": {"spin": [0, 45, 0], "bob": 0.1}},
                 {"name": "Run", "length": 0.5, "pose": {"scale": [1, 0.5, 1], "flash": [1, 1, 0, 0.5]}}],
      "parameters": [{"name": "moving", "type": "bool", "default": true}, {"name": "stop", "type": "trigger"}],
      "transitions": [{"from": "Idle", "to": "Run", "conditions": ["moving"], "duration": 0.5},
                      {"from": "Any", "to": "Idle", "conditions": ["stop", {"parameter": "moving", "value": false}],
                       "exitTime": 0.25}],
      "defaultState": "Run", "avatars": {"tired": {"Run": {"scale": [1, 0.25, 1]}}}})";
    // The events are given out of order on purpose, at 1, 0.5, 1.5 and 0 s, and their arguments
    // cover a number, a string, a boolean and none. Sorted by time the methods run D, A, B, C.
    const std::string clips = R"([{"name": "wave", "length": 1.5, "loop": true, "pose": {"bob": 0.2},
      "events": [{"time": 1, "method": "B", "arg": 2.5}, {"time": 0.5, "method": "A", "arg": "x"},
                 {"time": 1.5, "method": "C", "arg": false}, {"time": 0, "method": "D"}]}])";
    TempDir dir;
    World world;
    loadSceneText(world,
                  sceneWith(R"({"type": "Animator", "avatar": "tired", "controller": )" + controller +
                            R"(}, {"type": "ClipAnimation", "clips": )" + clips + "}"),
                  dir);
    GameObject& model = *world.find("Model");
    Animator& animator = *model.getComponent<Animator>();
    ClipAnimation& player = *model.getComponent<ClipAnimation>();
    // The controller names Run as its default state, which takes precedence over Idle, the first
    // in the list.
    EXPECT_EQ(animator.currentStateName(), "Run");
    ASSERT_EQ(player.clips.size(), 1u);
    EXPECT_EQ(player.clips[0].events[0].method, "D"); // kept in time order
    EXPECT_EQ(player.clips[0].events[1].arg, Arg(std::string("x")));

    // What the dump writes reads back as the same data.
    const Json dumpedController = FieldCodec<AnimatorController>::write(animator.controller);
    const Json dumpedClips = FieldCodec<std::vector<AnimationClip>>::write(player.clips);
    // A second world reads the written text from scratch, so the comparison does not touch the
    // objects of the first.
    World second;
    loadSceneText(second,
                  sceneWith(R"({"type": "Animator", "avatar": "tired", "controller": )" +
                            dumpedController.dump() + R"(}, {"type": "ClipAnimation", "clips": )" +
                            dumpedClips.dump() + "}"),
                  dir);
    GameObject& reread = *second.find("Model");
    EXPECT_EQ(reread.getComponent<Animator>()->controller, animator.controller);
    EXPECT_EQ(reread.getComponent<ClipAnimation>()->clips, player.clips);

    // A copy has the same controller and pose set, and begins in the default state.
    animator.play("Idle");
    GameObject& copy = Prefab::fromObject(model).instantiate(nullptr);
    Animator& copied = *copy.getComponent<Animator>();
    EXPECT_EQ(copied.controller, animator.controller);
    EXPECT_EQ(copied.avatar, "tired");
    EXPECT_EQ(copied.currentStateName(), "Run");
    // The pose set "tired" gives Run a y scale of 0.25 in place of the state's own 0.5, so this
    // value shows that the copy applies the set and does not merely store its name.
    EXPECT_FLOAT_EQ(copied.pose().scale.y, 0.25f);
}

} // namespace
