/*
 * These tests drive the level scripts through small JSON scenes, checking dialogue timing, help,
 * level exits, cut-scenes and trigger chains without loading a shipped level. A test passes its
 * own objects to load(), which adds the shared UI, camera, hero and rock and then clears the log,
 * so log counts cover only what happens afterwards. Trigger entries are mostly made by calling
 * onTriggerEntered directly with the hero's or rock's collider, so no physics contact is needed.
 * Time moves only through run(), and a check with no run() before it therefore expects an
 * immediate effect.
 */
#include "StoryFixture.h"
#include "platform/cutscene/CutsceneCameraDriver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/SettingsStore.h"
#include "story/ControlRoomTrigger.h"
#include "story/GetHelp.h"
#include "story/Level2Trigger.h"
#include "story/Level3_Trigger.h"

using namespace engine;

namespace {

// Builds one scene object whose id serves references such as "#d2:DialogueTrigger", while its name
// doubles as the dialogue's speaker. Giving each dialogue its own name lets a test tell from
// speaker() which one opened.
std::string dialogueObject(const std::string& id, const std::string& name, int pages = 1) {
    std::string sentences;
    // The separator goes before every sentence but the first, so three pages give "x", "x", "x"
    // with no trailing comma to break the JSON.
    for (int i = 0; i < pages; ++i)
        sentences += std::string(i ? ", " : "") + "\"x\"";
    return R"({"id": ")" + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "DialogueTrigger", "dialogue": {"name": ")" + name +
           R"(", "sentences": [)" + sentences + "]}}]}";
}

// A cut-scene object that plays for one second.
std::string cutscene(const std::string& id) {
    // The id is also the name, so scripts can refer to "#blast" while tests look up at("blast").
    // It starts inactive, which makes its active state show whether a script has started it.
    return R"({"id": ")" + id + R"(", "name": ")" + id +
           R"(", "active": false, "components": [{"type": "CutscenePlayer",
      "tracks": [{"track": "camera", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 5, 0]}]}]}]})";
}

// Objects added by a test share one scene with the fixture's, so their ids must stay clear of the
// ones it uses: 800 to 821 and 900 to 929.
class LevelScriptsTest : public story_fixture::StoryTest {
protected:
    bool cutsceneCamera() { return component<CutsceneCameraDriver>("MainCamera").enabled(); }
};

TEST_F(LevelScriptsTest, TheOpeningDialoguesOfLevelsTwoToFourOpenFourSecondsIn) {
    load(dialogueObject("d2", "Harbour") + "," + dialogueObject("d3", "Control") + "," +
         dialogueObject("d4", "Ship") + R"(,
      {"id": "s2", "name": "S2", "components": [{"type": "Level2_Dialogues", "Dialogues": ["#d2:DialogueTrigger"]}]},
      {"id": "s3", "name": "S3", "active": false, "components": [{"type": "Level3_Dialogues", "Dialogue": "#d3:DialogueTrigger"}]},
      {"id": "s4", "name": "S4", "active": false, "components": [{"type": "level4_Dialogues", "first": "#d4:DialogueTrigger"}]})");
    for (const auto& [script, name] : {std::pair{"S2", "Harbour"}, {"S3", "Control"}, {"S4", "Ship"}}) {
        SCOPED_TRACE(script);
        // S2 is active from the load, so this changes nothing for it. S3 and S4 start inactive,
        // and their four seconds are expected to count from this activation.
        at(script).setActive(true);
        // At 30 frames a second this is 117 frames, just short of four seconds; the 6 frames below
        // bring it to 123, or 4.1 seconds, so the opening must fall between the two checks.
        run(3.9f);
        EXPECT_NE(speaker(), name);
        run(0.2f);
        EXPECT_EQ(speaker(), name);
    }
    EXPECT_EQ(log.count("test"), 1u) << "the harbour's script says so as it starts";
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LevelScriptsTest, HelpOpensTheHelpOfTheActiveLevelAndNothingInTheShipOrWithNoLevel) {
    load(dialogueObject("h1", "Help1") + "," + dialogueObject("h2", "Help2") + "," +
         dialogueObject("h3", "Help3") + R"(,
      {"id": "l1", "name": "L1", "active": false}, {"id": "l2", "name": "L2", "active": false},
      {"id": "l3", "name": "L3", "active": false}, {"id": "l4", "name": "L4", "active": false},
      {"id": "help", "name": "Help", "components": [{"type": "GetHelp", "HelpLevels": ["#l1", "#l2", "#l3"],
        "Dialogues": ["#h1:DialogueTrigger", "#h2:DialogueTrigger", "#h3:DialogueTrigger"]}]})");
    GetHelp& help = component<GetHelp>("Help");
    help.Help();
    EXPECT_EQ(pagesShown(), 0);
    // L4 is absent from HelpLevels, so even an active level must open nothing when it has no entry
    // there.
    at("L4").setActive(true);
    help.Help();
    EXPECT_EQ(pagesShown(), 0) << "there is no help for the ship";
    at("L4").setActive(false);
    at("L2").setActive(true);
    help.Help();
    // L2 is the second entry in HelpLevels and the dialogue expected is the second in Dialogues:
    // the two lists are matched by position and must keep the same order.
    EXPECT_EQ(speaker(), "Help2");
    EXPECT_EQ(pagesShown(), 1);
}

TEST_F(LevelScriptsTest, TheExitEndsTheLevelOnlyWhenTheHeroEntersAfterTheLastEnemyIsGone) {
    load(R"({"id": "enemy", "name": "Enemy"}, {"id": "exit", "name": "Exit", "components": [
      {"type": "Level3_Trigger", "lastEnemy": "#enemy", "player": "#820"}]})");
    Level3_Trigger& exit = component<Level3_Trigger>("Exit");
    exit.onTriggerEntered(hero());
    EXPECT_FALSE(levelComplete()) << "the last enemy stands";
    // The hero's earlier entry must not be remembered: 15 frames pass with the enemy gone, and the
    // level still waits for a new entry.
    at("Enemy").setActive(false);
    run(0.5f);
    EXPECT_FALSE(levelComplete()) << "only the moment of entry counts";
    exit.onTriggerEntered(rock());
    EXPECT_FALSE(levelComplete()) << "not the hero";
    at("Form").setActive(false);
    exit.onTriggerEntered(hero());
    EXPECT_FALSE(levelComplete()) << "the hero object it names is not active";
    at("Form").setActive(true);
    exit.onTriggerEntered(hero());
    EXPECT_TRUE(levelComplete());
    // Of the four entries made above, just the one that ends the level may log this.
    EXPECT_EQ(log.count("test"), 1u);
}

TEST_F(LevelScriptsTest, TheFerryPlaysItsCutsceneThroughTheCameraAndEndsTheLevelEveryTimeItIsEntered) {
    load(cutscene("blast") + R"(, {"id": "ferry", "name": "Ferry", "components": [
      {"type": "Level2Trigger", "BlastTimeline": "#blast", "cam": "#810"}]})");
    Level2Trigger& ferry = component<Level2Trigger>("Ferry");
    ferry.onTriggerEntered(rock());
    EXPECT_FALSE(at("blast").activeSelf());
    ferry.onTriggerEntered(hero());
    // No frame has run since the entry, so the camera driver must be switched on within the call
    // itself.
    EXPECT_TRUE(cutsceneCamera());
    // The cut-scene lasts one second: 27 frames reach 0.9 seconds with the level still open, and 9
    // more reach 1.2 seconds, past its end.
    run(0.9f);
    EXPECT_FALSE(levelComplete());
    run(0.3f);
    EXPECT_TRUE(levelComplete());
    EXPECT_FALSE(cutsceneCamera());
    EXPECT_FALSE(ferry.play);

    // No guard against a second entry: the cut-scene has ended, so the next frame ends the level again.
    at("LevelCompletePanel").setActive(false);
    ferry.onTriggerEntered(hero());
    run(0.05f);
    EXPECT_TRUE(levelComplete());
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LevelScriptsTest, TheControlRoomOpensOnceItsGuardFallsAndHandsOutTheBeamGunsToTheHero) {
    load(dialogueObject("beam", "BeamGuns") + "," + dialogueObject("inside", "Inside") + R"(,
      {"id": "guard", "name": "Guard"}, {"id": "alarm", "name": "Alarm"},
      {"id": "gun1", "name": "Gun1", "active": false}, {"id": "gun2", "name": "Gun2", "active": false},
      {"id": "off", "name": "Off"},
      {"id": "room", "name": "Room", "components": [{"type": "BoxCollider", "size": [4, 4, 4]},
        {"type": "ControlRoomTrigger", "enemy": "#guard", "Hallow": "#alarm",
         "BeamGunDialogue": "#beam:DialogueTrigger", "dialogue": "#inside:DialogueTrigger",
         "HelicopterBeamGuns": ["#gun1", "#gun2"], "NeedToOff": ["#off"]}]})");
    run(0.1f);
    EXPECT_FALSE(at("Off").activeSelf());
    BoxCollider& box = component<BoxCollider>("Room");
    // The box is solid while the guard stands, becomes a trigger when he falls, and turns solid
    // again once the hero has entered.
    EXPECT_FALSE(box.isTrigger);
    at("Guard").setActive(false);
    run(0.1f);
    EXPECT_TRUE(box.isTrigger);
    EXPECT_EQ(speaker(), "BeamGuns");
    run(1.f);
    EXPECT_EQ(pagesShown(), 1) << "once, whether or not the hero is near";

    ControlRoomTrigger& room = component<ControlRoomTrigger>("Room");
    // The rock goes first because the hero's entry changes the room for good; the alarm staying on
    // shows that the rock was ignored.
    room.onTriggerEntered(rock());
    EXPECT_TRUE(at("Alarm").activeSelf());
    room.onTriggerEntered(hero());
    EXPECT_FALSE(box.isTrigger);
    EXPECT_FALSE(at("Alarm").activeSelf());
    EXPECT_TRUE(at("Gun1").activeSelf() && at("Gun2").activeSelf());
    // The beam gun dialogue was never continued, so the new one has to take over the box from it.
    EXPECT_EQ(speaker(), "Inside");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LevelScriptsTest, TheHallwayStartsTheBombStoryAndGoes) {
    load(cutscene("timeline") + R"(, {"id": "bomb", "name": "Bomb", "active": false},
      {"id": "hall", "name": "Hall", "components": [{"type": "HallowTrigger", "Timeline": "#timeline", "bombTrigger": "#bomb"}]})");
    // Fetched through the base type, which is enough to deliver the entry and finds the right
    // script because Hall carries a single component.
    auto& hall = *at("Hall").getComponent<Behaviour>();
    hall.onTriggerEntered(rock());
    EXPECT_TRUE(at("Hall").activeSelf());
    hall.onTriggerEntered(hero());
    EXPECT_TRUE(at("timeline").activeSelf());
    EXPECT_TRUE(at("Bomb").activeSelf());
    EXPECT_FALSE(at("Hall").activeSelf());
}

TEST_F(LevelScriptsTest, AChainLinkSwitchesTheNextOnWhenItGoesAndTheLinkNamedTwoMarksTheTutorialPlayed) {
    load(R"({"id": "a", "name": "A", "active": false}, {"id": "b", "name": "B"},
      {"id": "one", "name": "1", "components": [{"type": "TurnOnAnotherTrigger", "TriggerToOn": "#a", "TriggerToOff": "#b"}]},
      {"id": "two", "name": "2", "components": [{"type": "TurnOnAnotherTrigger", "TriggerToOn": "#b", "TriggerToOff": "#a"}]},
      {"id": "msg", "name": "Guard", "components": [{"type": "ShowMsg"}]})");
    run(0.05f);
    at("1").setActive(false);
    // Switching the link off must act at once, since no frame runs before these checks.
    EXPECT_TRUE(at("A").activeSelf());
    EXPECT_FALSE(at("B").activeSelf());
    // Testing for the key, not its value, tells a setting that was never written from one written
    // as 0.
    EXPECT_FALSE(world.settings().hasKey("Tutorial"));
    EXPECT_FALSE(log.contains("Start Level"));

    for (int time = 0; time < 2; ++time) {
        // On the first pass the link is already on; on the second this re-arms it so that it can
        // go again.
        at("2").setActive(true);
        // Reset after the link is on and before it goes, so the 1 read below can come only from
        // this pass's switch-off.
        world.settings().setInt("Tutorial", 0);
        at("2").setActive(false);
        EXPECT_EQ(world.settings().getInt("Tutorial", 0), 1) << "every time it goes";
    }
    EXPECT_EQ(log.count("Start Level"), 2u);
    // The second link names the same two objects the other way round, so B, switched off by the
    // first link, is on again.
    EXPECT_TRUE(at("B").activeSelf());

    // The guard that carries ShowMsg falling ends the level.
    EXPECT_FALSE(levelComplete());
    at("Guard").setActive(false);
    EXPECT_TRUE(levelComplete());
    EXPECT_TRUE(log.contains("you can get beam gun for helicopter from control room"));
}

} // namespace
