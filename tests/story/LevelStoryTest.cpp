#include "camera/PlayerCamera.h"
#include "combat/Health.h"
#include "platform/cutscene/CutsceneCameraDriver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "story/DialogueManager.h"
#include "support/SceneFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>

// The story as a player meets it on the shipped level scene: the dialogues, the phrase index of each
// level, the language chosen in the main menu's options, and each level's way to its end.

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 30.f;
constexpr const char* box = "Canvas/DialogueBox";
constexpr float deckHeight = 61.2f;
constexpr const char* page = "Canvas/DialogueBox/Panel/Page";
constexpr const char* continueButton = "Canvas/DialogueBox/Panel/ContinueButton";

std::string phraseText(const std::string& language, const std::string& name) {
    std::ifstream in(sourceDir() / "assets/phrases" / (language + ".json"));
    return nlohmann::json::parse(in).at("phrases").at(name).get<std::string>();
}

class LevelStoryTest : public ::testing::Test {
protected:
    LevelStoryTest() { world.scenes().setDataRoot(sourceDir()); }

    void loadLevel(int level) {
        world.settings().setInt("CurrLevel", level);
        world.scenes().loadNow(1);
        // The level's enemies fire at the hero; these runs follow the story, not the fight.
        at("Hero").getComponent<Health>()->canDie = false;
    }
    GameObject& at(const std::string& path) { return objectAt(world, path); }
    DialogueManager& manager() { return *at(box).getComponent<DialogueManager>(); }
    const std::string& pageText() { return at(page).getComponent<Text>()->text; }
    bool boxOpen() { return at("Canvas/DialogueBox/Panel").activeInHierarchy(); }
    bool followCamera() { return at("MainCamera").getComponent<PlayerCamera>()->enabled(); }
    CutsceneCameraDriver& driver() { return *at("MainCamera").getComponent<CutsceneCameraDriver>(); }
    bool levelComplete() { return at("Canvas/LevelCompletePanel").activeSelf(); }
    void click(const std::string& path) { ASSERT_TRUE(world.system<UiSystem>().click(at(path))) << path; }

    // Runs frames until `done` holds; false after `limit` frames.
    template <class F> bool runUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world.tick(frame);
        }
        return done();
    }
    // Types the open page to its end.
    void typeOut() {
        ASSERT_TRUE(runUntil([&] { return !manager().isTyping(); }));
    }

    // Puts the person into a volume, standing on the deck, for a few frames.
    void walkInto(const std::string& volume) {
        GameObject& person = at("Hero/ThirdPersonController");
        person.getComponent<RigidBody>()->setVelocity(Vec3(0.f));
        // Feet at the bottom of the volume, on the deck it stands on.
        Vec3 inside = at(volume).transform().position();
        const float height =
            at(volume).getComponent<BoxCollider>()->size.y * at(volume).transform().lossyScale().y;
        inside.y -= height * 0.5f - 0.2f;
        person.transform().setPosition(inside);
        runFrames(world, 3, frame);
    }
    void walkAway() {
        at("Hero/ThirdPersonController").transform().setPosition(Vec3(1000.f, deckHeight, 1000.f));
        runFrames(world, 3, frame);
    }
    void kill(const std::string& enemy) {
        at(enemy).sendMessageUpwards("ChangeHealth", -10000.f);
        ASSERT_FALSE(at(enemy).activeSelf()) << enemy << " did not die";
    }
    // Continues through the open dialogue's pages, each typed out first; returns the phrases shown.
    std::vector<std::string> readDialogue() {
        std::vector<std::string> shown;
        while (boxOpen()) {
            typeOut();
            shown.push_back(pageText());
            click(continueButton);
            runFrames(world, 1, frame);
        }
        return shown;
    }

    TempDir dir;
    World world;
    LogCapture log;
};

struct OpeningCase {
    const char* name;
    int level;
    float opensAfter; // seconds
    int offset;
    std::vector<std::string> pages;
};

// Test names and failure messages show the case by its name.
void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << c.name;
}

class LevelOpeningTest : public LevelStoryTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(LevelOpeningTest, OpensOnTimeTypesEachPageAtOneUnitAFrameAndPagesOnToTheLevelsPhrases) {
    const OpeningCase c = GetParam();
    loadLevel(c.level);
    int frames = 0;
    ASSERT_TRUE(runUntil([&] { return ++frames, boxOpen(); }));
    EXPECT_NEAR(frames * frame, c.opensAfter, 4.f * frame);
    EXPECT_FALSE(at("Canvas/Controls").activeSelf());
    EXPECT_FALSE(followCamera());
    EXPECT_EQ(at("Canvas/DialogueBox/Panel/Speaker").getComponent<Text>()->text,
              c.level == 0 ? "Coach" : "Captain");

    // One unit a frame: the first right away, then one more each frame.
    const std::string full = phraseText("en", c.pages[0]);
    for (size_t shown = 1; shown < 5; ++shown) {
        EXPECT_EQ(pageText(), full.substr(0, shown));
        world.tick(frame);
    }
    EXPECT_EQ(manager().count, c.offset + 1);

    // Continue while typing abandons the rest of the page; the next starts from its first unit.
    click(continueButton);
    if (c.pages.size() > 1) {
        EXPECT_EQ(pageText(), phraseText("en", c.pages[1]).substr(0, 1));
        EXPECT_EQ(manager().count, c.offset + 2);
        runFrames(world, 1, frame);
        const std::vector<std::string> rest = readDialogue();
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), phraseText("en", c.pages.back()));
    }
    runFrames(world, 1, frame);
    // Every page showed the next phrase of the list, in order.
    std::vector<std::string> logged;
    for (const std::string& line : log.messages())
        if (std::find(c.pages.begin(), c.pages.end(), line) != c.pages.end()) logged.push_back(line);
    EXPECT_EQ(logged, c.pages);

    EXPECT_FALSE(boxOpen());
    EXPECT_TRUE(at("Canvas/Controls").activeSelf());
    EXPECT_TRUE(followCamera());
    EXPECT_EQ(manager().count, c.offset + static_cast<int>(c.pages.size()));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    EveryLevel, LevelOpeningTest,
    ::testing::Values(OpeningCase{"Tutorial", 0, 2.f, 0, {"tut.welcome", "tut.move", "tut.turret"}},
                      OpeningCase{"Harbour", 1, 4.f, 8, {"harbour.docks", "harbour.ferry"}},
                      OpeningCase{"ControlRoom", 2, 4.f, 13, {"control.guard"}},
                      OpeningCase{"Ship", 3, 4.f, 15, {"ship.madeit", "ship.bombaboard"}}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST_F(LevelStoryTest, ARecordWithNoPagesOpensNoBoxAndLeavesTheControlsAndCameraAsTheyWere) {
    loadLevel(1);
    runFrames(world, 2, frame);
    ASSERT_FALSE(boxOpen());
    const int count = manager().count;
    log.clear();
    manager().StartDialogue(Dialogue{"Captain", {}});
    runFrames(world, 3, frame);
    EXPECT_FALSE(boxOpen());
    EXPECT_TRUE(at("Canvas/Controls").activeSelf());
    EXPECT_TRUE(followCamera());
    EXPECT_EQ(manager().count, count);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("Captain"), std::string::npos) << log.warnings()[0];
}

TEST_F(LevelStoryTest, HelpOpensTheLevelsHelpAndMovesTheLaterPagesAlongThePhraseList) {
    loadLevel(1);
    runFrames(world, 45, frame); // past the offset, before the opening
    click("Canvas/DialogueBox/HelpButton");
    ASSERT_TRUE(runUntil([&] { return boxOpen(); }, 3));
    EXPECT_EQ(manager().count, 9) << "the help took the level's first phrase";
    click(continueButton); // closes it at once, before its page is typed out
    runFrames(world, 1, frame);
    EXPECT_FALSE(boxOpen());

    // The opening comes at 4 s and its two pages show the next two phrases of the list.
    ASSERT_TRUE(runUntil([&] { return boxOpen(); }));
    readDialogue();
    std::vector<std::string> shown;
    for (const std::string& line : log.messages())
        if (line.starts_with("harbour.")) shown.push_back(line);
    EXPECT_EQ(shown, (std::vector<std::string>{"harbour.docks", "harbour.ferry", "harbour.help"}));
    EXPECT_EQ(manager().count, 11);
}

TEST_F(LevelStoryTest, APageInUrduAfterTheLanguageIsSwitchedInTheOptions) {
    world.scenes().loadNow("Main Menu");
    runFrames(world, 5, frame);
    click("Canvas/MainPanel/OptionsButton");
    runFrames(world, 2, frame);
    click("Canvas/OptionsPanel/LanguageGroup/Urdu");
    click("Canvas/OptionsPanel/SaveButton");
    runFrames(world, 2, frame);
    EXPECT_EQ(world.settings().getInt("Language", -1), 1);

    loadLevel(1);
    ASSERT_TRUE(runUntil([&] { return boxOpen(); }));
    typeOut();
    EXPECT_EQ(pageText(), phraseText("ur", "harbour.docks"));
    EXPECT_EQ(at("Canvas/DialogueBox/Panel/ContinueButton/Label").getComponent<Text>()->text, "Aage");
}

TEST_F(LevelStoryTest, TheHarbourEndsWithTheFerryBlastSeenThroughTheCutsceneCamera) {
    loadLevel(1);
    runFrames(world, 10, frame);
    walkInto("Levels/Level1_Harbour/FerryTrigger");
    EXPECT_TRUE(driver().enabled());
    ASSERT_TRUE(runUntil([&] { return driver().isSteering(); }, 3));
    EXPECT_FALSE(levelComplete());
    ASSERT_TRUE(runUntil([&] { return levelComplete(); }, 300));
    // The blast ends by switching the ferry's trigger off: its closing message ends the level, once.
    EXPECT_FALSE(at("Levels/Level1_Harbour/FerryTrigger").activeSelf());
    EXPECT_EQ(log.count("you can get beam gun for helicopter from control room"), 1u);
    runFrames(world, 30, frame);
    EXPECT_EQ(log.count("you can get beam gun for helicopter from control room"), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LevelStoryTest, TheControlRoomOpensOnceItsGuardFallsAndTheExitEndsTheLevelOnceTheLastEnemyIsGone) {
    loadLevel(2);
    runFrames(world, 45, frame); // past the level's phrase offset, before its opening
    auto& room = *at("Levels/Level2_ControlRoom/ControlPad").getComponent<BoxCollider>();
    EXPECT_FALSE(room.isTrigger);
    walkInto("Levels/Level2_ControlRoom/ExitTrigger");
    EXPECT_FALSE(levelComplete()) << "the last enemy still stands";
    walkAway();

    kill("Levels/Level2_ControlRoom/1"); // the gunner that guards the room
    runFrames(world, 2, frame);
    EXPECT_TRUE(room.isTrigger);
    EXPECT_TRUE(boxOpen());
    EXPECT_TRUE(log.contains("control.guard")) << "the guard fell before the opening, whose phrase it takes";
    readDialogue();

    walkInto("Levels/Level2_ControlRoom/ControlPad");
    EXPECT_FALSE(room.isTrigger);
    EXPECT_TRUE(at("Hero/Bee/BeamGunLeft").activeSelf()) << "the bee's beam guns are handed out";
    EXPECT_TRUE(at("Hero/Bee/BeamGunRight").activeSelf());
    EXPECT_TRUE(at("Canvas/Controls/HelicopterAndCarControls/BeeBeamButton").activeSelf());
    EXPECT_FALSE(at("Levels/Level2_ControlRoom/AlarmLight").activeSelf());
    EXPECT_TRUE(boxOpen());
    readDialogue();
    walkAway();

    kill("Levels/Level2_ControlRoom/7"); // the flyer that falls last
    walkInto("Levels/Level2_ControlRoom/ExitTrigger");
    EXPECT_TRUE(levelComplete());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(LevelStoryTest, TheShipsBombStoryRunsFromTheHallwayToTheBlastAndTheEscape) {
    loadLevel(3);
    runFrames(world, 10, frame);
    const std::string level = "Levels/Level3_Ship/";
    walkInto(level + "HallwayTrigger");
    EXPECT_FALSE(at(level + "HallwayTrigger").activeSelf());
    ASSERT_TRUE(at(level + "BombTrigger").activeSelf());

    walkInto(level + "BombTrigger");
    EXPECT_EQ(log.count("PlayTimeline"), 1u);
    EXPECT_TRUE(at(level + "ShipHallow").activeSelf());
    EXPECT_FALSE(at(level + "Hallow").activeSelf());
    ASSERT_TRUE(runUntil([&] { return log.contains("end timeline"); }));
    EXPECT_FALSE(driver().enabled());
    // Back into the bomb's box, which is solid now: it does not fire again.
    walkAway();
    walkInto(level + "BombTrigger");
    EXPECT_EQ(log.count("PlayTimeline"), 1u);
    walkAway();
    ASSERT_TRUE(runUntil([&] { return boxOpen(); }, 120));
    EXPECT_TRUE(log.contains("ship.ticking") || log.contains("ship.madeit"));
    readDialogue();

    const Vec3 carBefore = at(level + "Car1").transform().position();
    walkInto(level + "ShipHallow/BlastTrigger");
    ASSERT_TRUE(runUntil([&] { return boxOpen(); }));
    const Vec3 carAfter = at(level + "Car1").transform().position();
    EXPECT_GT(carAfter.x + carAfter.z, carBefore.x + carBefore.z + 0.5f) << "the blast throws the cars away";
    EXPECT_TRUE(at(level + "LevelTrigger").activeSelf());
    readDialogue();

    walkInto(level + "LevelTrigger");
    ASSERT_TRUE(runUntil([&] { return levelComplete(); }));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

} // namespace
