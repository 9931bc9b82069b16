/*
 * Builds small scenes from JSON text and drives the bomb trigger, the blast, the car and the timed
 * destroyer through them in simulated time. The two helpers write the cutscene and dialogue
 * objects, load puts them in the scene, and run advances the world, so load has to come before an
 * object is looked up. The bomb test moves bodies into a real trigger box, while the blast test
 * calls the handler itself. The checks sit just before and just after each expected moment, so the
 * lengths of the run calls add up and can't be changed one at a time.
 */
#include "StoryFixture.h"
#include "platform/animation/Animator.h"
#include "platform/cutscene/CutsceneCameraDriver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "support/VectorExpect.h"
#include "world/BombBlast.h"
#include "world/CarBlast.h"

using namespace engine;

namespace {

// The id doubles as the name, so "#timeline" in the JSON and at("timeline") in a test reach the
// same object. It starts inactive, and its last key at 1 s gives the cutscene the one-second
// length that the waits below count on.
std::string cutscene(const std::string& id) {
    return R"({"id": ")" + id + R"(", "name": ")" + id +
           R"(", "active": false, "components": [{"type": "CutscenePlayer",
      "tracks": [{"track": "camera", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 5, 0]}]}]}]})";
}

std::string dialogueObject(const std::string& id, const std::string& name) {
    return R"({"id": ")" + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "DialogueTrigger", "dialogue": {"name": ")" + name +
           R"(", "sentences": ["a", "b"]}}]})";
}

class BombsAndBlastsTest : public story_fixture::StoryTest {
protected:
    bool cutsceneCamera() { return component<CutsceneCameraDriver>("MainCamera").enabled(); }
    // Setting the position does not step the world, so the run after it gives physics the time to
    // notice the form entering or leaving a box.
    void moveForm(const Vec3& to) {
        at("Form").transform().setPosition(to);
        run(0.1f);
    }
};

TEST_F(BombsAndBlastsTest,
       TheBombTriggerFiresOnceThenItsVolumeIsSolidAndTheDialogueFollowsThreeSecondsAfterTheCutscene) {
    load(cutscene("timeline") + "," + dialogueObject("bombtalk", "Bomb") + R"(,
      {"id": "hallow", "name": "Hallow"}, {"id": "ship", "name": "ShipHallow", "active": false},
      {"id": "bomb", "name": "BombTrigger", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
        {"type": "BombTrigger", "Timeline": "#timeline", "hallow": "#hallow", "shipHallow": "#ship",
         "Dialogue": "#bombtalk", "cam": "#810"}]})");
    moveForm({0.f, 0.f, 5.f}); // the untagged rock goes first and fires nothing
    at("Rock").transform().setPosition({0.f, 0.f, 0.f});
    run(0.1f);
    EXPECT_FALSE(log.contains("PlayTimeline"));
    // The rock has to leave the box before the form enters, so that the next PlayTimeline can only
    // come from the form.
    at("Rock").transform().setPosition({0.f, -50.f, 5.f});

    moveForm({0.f, 0.f, 0.f});
    EXPECT_EQ(log.count("PlayTimeline"), 1u);
    EXPECT_TRUE(at("timeline").activeSelf());
    EXPECT_TRUE(cutsceneCamera());
    EXPECT_FALSE(at("Hallow").activeSelf());
    EXPECT_TRUE(at("ShipHallow").activeSelf());
    EXPECT_FALSE(component<BoxCollider>("BombTrigger").isTrigger);

    // Out and back in: the box is solid now and the bomb does not go off twice.
    moveForm({0.f, 0.f, 10.f});
    moveForm({0.f, 0.f, 0.f});
    EXPECT_EQ(log.count("PlayTimeline"), 1u);

    // The form's three moves since the start took at most 0.3 s, so this second carries the
    // one-second cutscene past its end. The dialogue is due three seconds after that end, about 4
    // s from the start: 1.3 + 2.5 = 3.8 s is still too early, and 0.6 s more reaches 4.4 s.
    run(1.f);
    EXPECT_EQ(log.count("end timeline"), 1u);
    EXPECT_FALSE(cutsceneCamera());
    run(2.5f);
    EXPECT_EQ(pagesShown(), 0);
    run(0.6f);
    EXPECT_EQ(speaker(), "Bomb");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(BombsAndBlastsTest, TheBlastSwitchesOnTheLevelTriggerAndTalksAfterItsCutsceneEveryTimeItIsEntered) {
    load(cutscene("blast") + "," + dialogueObject("blasttalk", "BlastTalk") + R"(,
      {"id": "exit", "name": "LevelTrigger", "active": false},
      {"id": "b", "name": "Blast", "components": [{"type": "BombBlast", "BlastTimeline": "#blast", "cam": "#810",
        "dialogue": "#blasttalk:DialogueTrigger", "levelTrigger": "#exit"}]})");
    BombBlast& blast = component<BombBlast>("Blast");
    blast.onTriggerEntered(rock());
    EXPECT_FALSE(blast.play);
    blast.onTriggerEntered(hero());
    EXPECT_TRUE(cutsceneCamera());
    // 0.9 s is inside the one-second cutscene and 1.2 s is past it, which puts the switch-on at
    // the cutscene's end and not at the entry.
    run(0.9f);
    EXPECT_FALSE(at("LevelTrigger").activeSelf());
    run(0.3f);
    EXPECT_TRUE(at("LevelTrigger").activeSelf());
    EXPECT_EQ(speaker(), "BlastTalk");
    EXPECT_FALSE(cutsceneCamera());
    EXPECT_EQ(pagesShown(), 1);

    blast.onTriggerEntered(hero());
    run(0.05f);
    EXPECT_EQ(pagesShown(), 2) << "no guard: the dialogue opens again";
}

TEST_F(BombsAndBlastsTest, ACarIsThrownUpAndAwayInProportionToTheForceAndItsAnimationStops) {
    load(R"({"id": "car", "name": "Car", "components": [{"type": "BoxCollider", "size": [2, 1, 4]},
      {"type": "RigidBody", "mass": 1, "useGravity": false},
      {"type": "Animator", "controller": {"states": [{"name": "Parked"}]}}, {"type": "CarBlast"}]})");
    run(0.05f);
    RigidBody& body = component<RigidBody>("Car");
    CarBlast& car = component<CarBlast>("Car");
    Vec3 pushes[2];
    // Both strengths start from rest with the same seed, so they draw the same random numbers and
    // only the force differs. Without the reset or the reseeding, the doubled push could not be
    // compared. Forty seeds vary the direction.
    for (int i = 0; i < 40; ++i) {
        for (int strength = 0; strength < 2; ++strength) {
            body.setVelocity(Vec3(0.f));
            world.random().seed(1000 + i);
            car.Blast(strength ? 20.f : 10.f);
            run(0.02f);
            pushes[strength] = body.velocity();
        }
        for (float axis : {pushes[1].x, pushes[1].y, pushes[1].z})
            EXPECT_GE(axis, 0.f);
        // With mass 1 and no gravity, a force of 20 over 0.02 s gives a speed of 0.4. The upward
        // share may be up to twice the force, so the limit is 0.8 plus a little for rounding.
        EXPECT_LE(pushes[1].y, 2.f * 20.f * 0.02f + 1e-3f);
        testing_support::expectNear(pushes[1], pushes[0] * 2.f, 1e-3f);
    }
    EXPECT_FALSE(component<Animator>("Car").enabled());
}

TEST_F(BombsAndBlastsTest, ATimedDestroyerRemovesItsObjectAfterItsLifetime) {
    load(
        R"({"id": "smoke", "name": "Smoke", "components": [{"type": "TimedObjectDestroyer", "lifeTime": 1.5}]})");
    // 1.4 s is short of the 1.5 s lifetime and 1.6 s is past it.
    run(1.4f);
    EXPECT_NE(world.find("Smoke"), nullptr);
    run(0.2f);
    EXPECT_EQ(world.find("Smoke"), nullptr);
}

} // namespace
