/*
 * Drives the dialogue box through a small scene built as JSON text, with no shipped scene data.
 * The fixture writes a phrase table to a temporary folder, points the world's localization at it
 * and loads the scene. The tests then open dialogues through their triggers, press continue and
 * step frames by hand. A running index, shared by all dialogues of a world, picks the phrase for
 * each page. It takes the active level's offset one second in, so most tests run past that moment
 * before opening anything.
 */
#include "story/DialogueManager.h"

#include "camera/PlayerCamera.h"
#include "platform/localization/Localization.h"
#include "story/DialogueTrigger.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;

namespace {

constexpr float frame = 1.f / 30.f;

// A dialogue box with `phraseCount` phrases "p0", "p1"... whose texts are "Page 0", "Page 1"... (phrase
// "p3" is "Caf\u00e9 \U0001F41D", accents and a character of two units), four level objects with only
// `level` active, and dialogue triggers of 3, 2, 1 and 0 pages.
std::string dialogueScene(int level, int phraseCount) {
    std::string phrases, phraseRefs;
    for (int i = 0; i < phraseCount; ++i) {
        phrases += R"({"id": )" + std::to_string(100 + i) + R"(, "name": "p)" + std::to_string(i) + "\"},";
        // The comma goes before every reference but the first, so the list needs no trimming:
        // "#100", "#101" and so on.
        phraseRefs += (i ? ", \"#" : "\"#") + std::to_string(100 + i) + "\"";
    }
    // Drops the comma after the last phrase, which JSON does not allow before a closing bracket.
    // This needs at least one phrase, since pop_back on an empty string is undefined.
    phrases.pop_back();
    std::string levels;
    // A level of -1 matches no index here, so all four level objects start inactive.
    for (int i = 0; i < 4; ++i)
        levels += R"({"id": )" + std::to_string(10 + i) + R"(, "name": "Level)" + std::to_string(i) +
                  R"(", "active": )" + (i == level ? "true" : "false") + "},";
    // The levels text keeps its trailing comma because the Controls object always follows it in
    // the same array.
    return R"({"objects": [)" + levels + R"(
  {"id": 20, "name": "Controls"},
  {"id": 21, "name": "Camera", "components": [{"type": "PlayerCamera"}]},
  {"id": 1, "name": "Box", "components": [
    {"type": "Animator", "controller": {"states": [{"name": "Closed"}, {"name": "Open"}],
      "parameters": [{"name": "IsOpen", "type": "bool"}],
      "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"parameter": "IsOpen", "value": true}]},
                      {"from": "Open", "to": "Closed", "conditions": [{"parameter": "IsOpen", "value": false}]}]}},
    {"type": "DialogueManager", "Anim": "#1:Animator", "nameText": "#2:Text", "dialogueText": "#3:Text",
     "levels": ["#10", "#11", "#12", "#13"], "phrases": [)" +
           phraseRefs +
           R"(], "localizedText": "#3:LocalizedText", "UINeedToOff": ["#20"], "mainCamera": "#21"}]},
  {"id": 2, "name": "Speaker", "components": [{"type": "Text"}]},
  {"id": 3, "name": "Page", "components": [{"type": "Text"}, {"type": "LocalizedText"}]},
  {"id": 30, "name": "Three", "components": [{"type": "DialogueTrigger", "dialogue": {"name": "Coach",
    "sentences": ["one", "two", "three"]}}]},
  {"id": 31, "name": "Two", "components": [{"type": "DialogueTrigger", "dialogue": {"name": "Captain",
    "sentences": ["first", "second"]}}]},
  {"id": 32, "name": "One", "components": [{"type": "DialogueTrigger", "dialogue": {"name": "Guard",
    "sentences": ["only"]}}]},
  {"id": 33, "name": "None", "components": [{"type": "DialogueTrigger", "dialogue": {"name": "Nobody"}}]},
  {"id": 99, "name": "Phrases", "active": false, "children": [)" +
           phrases + "]}]}";
}

// A test calls load first, since every other helper looks its object up by name in the loaded
// scene.
class DialogueManagerTest : public ::testing::Test {
protected:
    void load(int level = 1, int phraseCount = 20) {
        std::string table = R"({"phrases": {)";
        // The accent and the bee are written as JSON escapes, the bee as a surrogate pair, so the
        // parser turns them into the UTF-8 text that the page is compared with.
        for (int i = 0; i < phraseCount; ++i)
            table += "\"p" + std::to_string(i) + "\": \"" +
                     (i == 3 ? std::string("Caf\\u00e9 \\ud83d\\udc1d") : "Page " + std::to_string(i)) +
                     "\",";
        // Overwrites the last entry's comma to close the phrases object; the next line closes the
        // outer one. With no phrases it would overwrite the opening brace instead.
        table.back() = '}';
        table += "}";
        dir.write("phrases/languages.json", R"({"languages": [{"code": "en", "name": "English"}]})");
        dir.write("phrases/en.json", table);
        world.system<Localization>().setDirectory(dir.path() / "phrases");
        loadSceneText(world, dialogueScene(level, phraseCount), dir);
    }
    DialogueManager& manager() { return *objectAt(world, "Box").getComponent<DialogueManager>(); }
    void open(const std::string& trigger) {
        objectAt(world, trigger).getComponent<DialogueTrigger>()->TriggerDialogue();
    }
    void next() { manager().DisplayNextSentence(); }
    const std::string& page() { return objectAt(world, "Page").getComponent<Text>()->text; }
    bool isOpen() { return objectAt(world, "Box").getComponent<Animator>()->getBool("IsOpen"); }
    bool controlsShown() { return objectAt(world, "Controls").activeSelf(); }
    bool cameraFollows() { return objectAt(world, "Camera").getComponent<PlayerCamera>()->enabled(); }
    // The longest page text is seven units at one a frame, so 40 frames finish any page with room
    // to spare.
    void typeOut() { runFrames(world, 40, frame); }
    // 35 frames are about 1.17 s, past the one-second mark at which the index takes its offset.
    void pastOffset() { runFrames(world, 35, frame); }

    // Declared before the world, so it is destroyed after it and the folder outlives the world
    // that was loaded from it.
    TempDir dir;
    World world;
    LogCapture log;
};

struct OffsetCase {
    int level; // -1: no level object active
    int offset;
};

// Test names and failure messages show the case by its level and offset.
void PrintTo(const OffsetCase& c, std::ostream* out) {
    *out << "level " << c.level << ", offset " << c.offset;
}

class PhraseOffsetTest : public DialogueManagerTest, public ::testing::WithParamInterface<OffsetCase> {};

// 29 frames are about 0.97 s, still short of the offset; two more make about 1.03 s, just past it.
TEST_P(PhraseOffsetTest, TheRunningIndexStartsAtTheActiveLevelsOffsetOneSecondIn) {
    load(GetParam().level);
    runFrames(world, 29, frame);
    EXPECT_EQ(manager().count, 0);
    runFrames(world, 2, frame);
    EXPECT_EQ(manager().count, GetParam().offset);
    open("One");
    EXPECT_EQ(page(), "P") << "the page is the phrase at the offset";
    typeOut();
    EXPECT_EQ(page(), "Page " + std::to_string(GetParam().offset));
}

INSTANTIATE_TEST_SUITE_P(Levels, PhraseOffsetTest,
                         ::testing::Values(OffsetCase{0, 0}, OffsetCase{1, 8}, OffsetCase{2, 13},
                                           OffsetCase{3, 15}, OffsetCase{-1, 0}));

TEST_F(DialogueManagerTest, TypesEachPageAUnitAFramePagesOnAndClosesAfterTheLast) {
    load();
    pastOffset();
    open("Three");
    EXPECT_EQ(objectAt(world, "Speaker").getComponent<Text>()->text, "Coach");
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(cameraFollows());
    // Level 1 starts at offset 8, hence "Page 8". The first unit shows as soon as the box opens,
    // before any tick, and each tick adds one more.
    for (const char* shown : {"P", "Pa", "Pag", "Page", "Page ", "Page 8"}) {
        EXPECT_EQ(page(), shown);
        world.tick(frame);
    }
    EXPECT_EQ(manager().count, 9);

    // A continue press while the page is typed abandons it; the next starts from an empty label.
    next();
    // Page 9 has only reached "Pag" when the next press comes, yet it has used up its index, so
    // the third page is phrase 10 and the index ends at 11.
    runFrames(world, 2, frame);
    next();
    EXPECT_EQ(page(), "P");
    EXPECT_EQ(manager().count, 11);
    typeOut();
    EXPECT_EQ(page(), "Page 10");
    EXPECT_TRUE(isOpen());

    // After the last page the press closes the box without typing; the index stays.
    next();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(cameraFollows());
    EXPECT_EQ(page(), "Page 10");
    EXPECT_EQ(manager().count, 11);
    EXPECT_TRUE(log.errors().empty() && log.warnings().empty());
}

TEST_F(DialogueManagerTest, APageIsTypedInTextUnitsAndNeverShowsHalfACharacter) {
    load(0);
    pastOffset();
    // Set once the start offset is settled, so that the next page opened is phrase "p3".
    manager().count = 3;
    open("One");
    // "Café " then the bee, which takes two units: it shows once both are typed.
    for (const char* shown :
         {"C", "Ca", "Caf", "Caf\xC3\xA9", "Caf\xC3\xA9 ", "Caf\xC3\xA9 ", "Caf\xC3\xA9 \xF0\x9F\x90\x9D"}) {
        EXPECT_EQ(page(), shown);
        // Typing still counts as running while the full text is first shown; it ends on the tick
        // after the last unit.
        EXPECT_TRUE(manager().isTyping());
        world.tick(frame);
    }
    EXPECT_FALSE(manager().isTyping()) << "seven units, typed in seven frames";
}

// The box made or found last is used only while it is in the trigger's own world and active.
TEST_F(DialogueManagerTest, ATriggerOpensTheBoxOfItsOwnWorldAndFindsANewOneAfterTheOldIsSwitchedOff) {
    load();
    pastOffset();
    open("One");
    EXPECT_TRUE(isOpen());
    next();
    EXPECT_FALSE(isOpen());

    TempDir otherDir;
    World other;
    // The second world reads the first one's phrase table, as only load writes one; otherDir
    // serves just its scene.
    other.system<Localization>().setDirectory(dir.path() / "phrases");
    loadSceneText(other, dialogueScene(1, 20), otherDir);
    runFrames(other, 35, frame);
    objectAt(other, "One").getComponent<DialogueTrigger>()->TriggerDialogue();
    EXPECT_TRUE(objectAt(other, "Box").getComponent<Animator>()->getBool("IsOpen"));
    EXPECT_FALSE(isOpen()) << "the first world's box stays closed";

    objectAt(world, "Box").setActive(false);
    EXPECT_THROW(open("Two"), MissingReferenceError) << "a switched-off box is not opened";
    objectAt(world, "Box").setActive(true);
    open("Two");
    EXPECT_TRUE(isOpen());
}

// The first dialogue uses phrase 8 for the one page it shows. The second carries on with 9 and 10,
// so the index is not wound back when a dialogue is replaced.
TEST_F(DialogueManagerTest, ADialogueOpenedOverAnotherReplacesItsRemainingPages) {
    load();
    pastOffset();
    open("Three");
    open("Two");
    EXPECT_EQ(objectAt(world, "Speaker").getComponent<Text>()->text, "Captain");
    typeOut();
    EXPECT_EQ(page(), "Page 9");
    next();
    typeOut();
    EXPECT_EQ(page(), "Page 10");
    next();
    EXPECT_FALSE(isOpen()) << "the first dialogue's last two pages are gone";
    EXPECT_EQ(manager().count, 11);
}

// The box opens a third of a second in and takes phrase 0. The later frames cross the one-second
// mark, where level 2 would otherwise have moved the index to 13.
TEST_F(DialogueManagerTest, ADialogueWithinTheFirstSecondKeepsTheIndexCountingFromZero) {
    load(2);
    runFrames(world, 10, frame);
    open("One");
    runFrames(world, 40, frame);
    EXPECT_EQ(manager().count, 1) << "the level's offset is never applied";
    EXPECT_EQ(page(), "Page 0");
}

TEST_F(DialogueManagerTest, ADialogueWithNoPagesSaysSoAndOpensNothing) {
    load();
    pastOffset();
    open("None");
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("Nobody"), std::string::npos) << log.warnings()[0];
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(cameraFollows());
    EXPECT_EQ(manager().count, 8);
    // Over an open dialogue it leaves that dialogue's pages alone.
    open("Two");
    open("None");
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(controlsShown());
    // One of the two pages is already on show, so a single one is left waiting.
    EXPECT_EQ(manager().setences.size(), 1u);
    EXPECT_TRUE(log.errors().empty());
}

// Level 3 starts at 15 but only phrases 0 to 9 exist, so each page falls back to its own sentence.
// The index still advances for each page, from 15 to 17, without a further warning.
TEST_F(DialogueManagerTest, APhraseListShorterThanTheOffsetSaysSoOnceAndPagesShowTheDialoguesOwnText) {
    load(3, 10);
    pastOffset();
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("offset 15"), std::string::npos) << log.warnings()[0];
    open("Two");
    typeOut();
    EXPECT_EQ(page(), "first");
    next();
    typeOut();
    EXPECT_EQ(page(), "second");
    EXPECT_EQ(manager().count, 17);
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
