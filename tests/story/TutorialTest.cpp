/*
 * Takes the Tutorial script through its three steps in a small scene. A test fells an enemy by
 * switching its object off, and the script reacts during the frames that follow, so kills need a
 * run() before their effect is checked. Progress shows in the speaker, the page count, the log,
 * the script's flags and the level-complete panel.
 */
#include "story/Tutorial.h"

#include "StoryFixture.h"

using namespace engine;

namespace {

// The tutorial with three enemies and three step dialogues of one page each ("Step1".."Step3").
std::string tutorialScene(bool showDialogue = true) {
    std::string steps;
    // Step i gets id 20 + i, so 21 to 23 match TutorialTriggers below. Each object ends in a comma
    // because the enemies follow directly.
    for (int i = 1; i <= 3; ++i)
        steps += R"({"id": )" + std::to_string(20 + i) + R"(, "name": "Step)" + std::to_string(i) +
                 R"(", "components": [{"type": "DialogueTrigger", "dialogue": {"name": "Step)" +
                 std::to_string(i) + R"(", "sentences": ["x"]}}]},)";
    return steps + R"(
  {"id": 11, "name": "Enemy0"}, {"id": 12, "name": "Enemy1"}, {"id": 13, "name": "Enemy2"},
  {"id": 1, "name": "Tutorial", "components": [{"type": "Tutorial", "TutorialEnemies": ["#11", "#12", "#13"],
    "TutorialTriggers": ["#21", "#22", "#23"], "ShowDialogue": )" +
           (showDialogue ? "true" : "false") + "}]}";
}

class TutorialTest : public story_fixture::StoryTest {
protected:
    void kill(int enemy) { at("Enemy" + std::to_string(enemy)).setActive(false); }
    Tutorial& tutorial() { return component<Tutorial>("Tutorial"); }
};

TEST_F(TutorialTest, ThreeStepsEachOpenedTwoSecondsAfterTheLastEnemyFellEndInLevelComplete) {
    load(tutorialScene());
    run(1.9f);
    EXPECT_EQ(pagesShown(), 0);
    run(0.2f);
    EXPECT_EQ(speaker(), "Step1");
    EXPECT_TRUE(tutorial().first);

    kill(0);
    run(0.1f);
    EXPECT_TRUE(log.contains("Second Dialogue"));
    EXPECT_FALSE(tutorial().first);
    // With the 0.1 s above this makes 1.9 s since the kill, just short of the pause; the next 0.2
    // s reaches 2.1 s and passes it.
    run(1.8f);
    EXPECT_EQ(speaker(), "Step1") << "the pause before step 2";
    run(0.2f);
    EXPECT_EQ(speaker(), "Step2");

    kill(1);
    run(0.1f);
    EXPECT_TRUE(tutorial().third) << "step 3 is armed before its dialogue";
    run(2.f);
    EXPECT_EQ(speaker(), "Step3");
    EXPECT_FALSE(levelComplete());

    kill(2);
    run(0.1f);
    EXPECT_TRUE(log.contains("Start level Dialogue"));
    EXPECT_TRUE(levelComplete());
    EXPECT_EQ(pagesShown(), 3);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(TutorialTest, EnemiesThatFallEarlyOrOutOfOrderAdvanceOnlyWhenTheirStepIsArmed) {
    load(tutorialScene());
    kill(1); // out of order: nothing until step 2 is armed
    run(2.1f);
    EXPECT_EQ(speaker(), "Step1");
    EXPECT_FALSE(log.contains("Third Dialogue"));
    kill(0);
    run(2.1f);
    EXPECT_EQ(speaker(), "Step2");
    run(0.1f);
    EXPECT_TRUE(log.contains("Third Dialogue")) << "enemy 1 already gone: the next frame goes on";

    // Enemy 2 gone before dialogue 3 opens: the level completes at once, the dialogue still opens.
    kill(2);
    // Step 3's two-second pause is still running, so the panel appears before the page does.
    run(0.1f);
    EXPECT_TRUE(levelComplete());
    EXPECT_NE(speaker(), "Step3");
    run(2.f);
    EXPECT_EQ(speaker(), "Step3");
}

TEST_F(TutorialTest, WithoutShowDialogueOnlyTheFirstDialogueOpens) {
    load(tutorialScene(false));
    kill(0);
    kill(1);
    kill(2);
    // Long enough for three pauses of two seconds, so later dialogues would have had time to open.
    run(6.f);
    EXPECT_EQ(speaker(), "Step1");
    EXPECT_EQ(pagesShown(), 1);
    EXPECT_FALSE(levelComplete());
}

} // namespace
