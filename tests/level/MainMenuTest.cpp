/*
 * Works the shipped main menu through its buttons, from the loading screen and level selection to
 * the help pages, options and the demonstration character. A test first writes the stored values
 * it needs, then start() loads the menu and runs one frame, because the menu takes its state from
 * the store as it starts. Clicks go through the UI system by object path, and results are read
 * from active flags, the clock, the store and the log. A separate probe samples the loading bar
 * whenever a frame is drawn.
 */
#include "level/LevelSelection.h"
#include "level/LoadingScreenBarSystem.h"
#include "level/OptionsPanel.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// Reads the loading bar and its label at the moment a frame is drawn.
class BarProbe : public EngineSystem {
public:
    explicit BarProbe(World&) {}
    Ref<GameObject> bar;
    Ref<Text> label;
    std::vector<float> widths;
    std::vector<std::string> labels;
    void present() override {
        // A frame is recorded only with both references set, so widths and labels keep the same
        // length and their entries belong together.
        if (!bar || !label) return;
        widths.push_back(bar->transform().localScale().x);
        labels.push_back(label->text);
    }
};

// The real main menu.
class MainMenuTest : public ::testing::Test {
protected:
    // May be called again within a test: the menu is then loaded afresh in the same world and
    // reads the store as it is by then.
    void start() {
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow("Main Menu");
        world.tick(1.f / 30.f);
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    // A failed ASSERT leaves this helper but not the test that called it.
    void click(const std::string& path) { ASSERT_TRUE(world.system<UiSystem>().click(object(path))) << path; }

    TempDir dir;
    SettingsStore store{dir.path()};
    World world{&store};
    LogCapture log;
};

TEST(LoadingScreenTextTest, ThePercentLabelHasNoDigitsAtZero) {
    struct Case {
        float fraction;
        const char* text;
    };
    // 0.004 is 0.4 percent, which gives no whole percent to show, so it reads the same as zero.
    for (const Case& c :
         {Case{0.f, "%"}, Case{0.004f, "%"}, Case{0.45f, "45%"}, Case{0.9f, "90%"}, Case{1.f, "100%"}})
        EXPECT_EQ(LoadingScreenBarSystem::percentText(c.fraction), c.text) << c.fraction;
}

TEST_F(MainMenuTest, TheLoadingScreenFillsItsBarHoldsAtNinetyAndThenOpensTheLevel) {
    // 100 is the value the help stores after its last page. With it in place the help stays closed
    // and does not stop time.
    store.setInt("FirstTime", 100);
    start();
    click("Canvas/MainPanel/StartButton");
    click("Canvas/LevelSelectionPanel/LevelButtons/Level1");
    EXPECT_TRUE(object("Canvas/LoadingScreen").activeSelf());
    // The default of -1 tells a stored 0 from a value that was never written: the button named
    // Level1 stands for level 0.
    EXPECT_EQ(store.getInt("CurrLevel", -1), 0);
    auto& probe = world.system<BarProbe>();
    probe.bar = Ref<GameObject>(object("Canvas/LoadingScreen/Bar"));
    probe.label = Ref<Text>(object("Canvas/LoadingScreen/LoadingText").getComponent<Text>());
    // The limit of 120 frames, 4 s, turns a load that never finishes into a failed check below
    // instead of an endless loop.
    for (int frame = 0; frame < 120 && world.scenes().activeSceneName() == "Main Menu"; ++frame)
        world.tick(1.f / 30.f);
    const auto& widths = probe.widths;
    const auto& labels = probe.labels;
    ASSERT_EQ(world.scenes().activeSceneName(), "Level");
    EXPECT_GT(widths.size(), 4u) << "the level is built over several frames";
    EXPECT_EQ(labels.front(), "%");
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    EXPECT_FLOAT_EQ(widths.back(), 1.f) << "at the hold the bar jumps to full";
    EXPECT_EQ(labels.back(), "90%") << "while the label still reads 90";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(MainMenuTest, LevelButtonsOpenWithProgress) {
    store.setInt("LevelsUnlocked", 2);
    store.setInt("FirstTime", 100);
    start();
    click("Canvas/MainPanel/StartButton");
    world.tick(1.f / 30.f);
    auto& selection = *object("Canvas/LevelSelectionPanel/LevelButtons").getComponent<LevelSelection>();
    std::vector<bool> open;
    for (const auto& button : selection.buttons)
        open.push_back(button->interactable);
    // LevelsUnlocked is the highest open index, not a count, so 2 opens the first three buttons.
    EXPECT_THAT(open, ::testing::ElementsAre(true, true, true, false));
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(MainMenuTest, TheBackgroundPicturesChangeEveryLoopTimeAndStayOnTheLast) {
    store.setInt("FirstTime", 100);
    start();
    // The screen is switched on directly, so the pictures run without a level load that would end
    // them.
    object("Canvas/LoadingScreen").setActive(true);
    // Lists the indices of all pictures that are on, so two at once would show up as a text such
    // as "01".
    auto shown = [&] {
        std::string which;
        for (int i = 0; i < 3; ++i)
            if (object("Canvas/LoadingScreen/Background" + std::to_string(i)).activeSelf())
                which += std::to_string(i);
        return which;
    };
    world.tick(0.1f); // the slide show starts with the screen's first frame
    const double started = world.clock().time();
    std::vector<std::pair<int, std::string>> changes; // tenths of a second after the start, pictures shown
    std::string last = shown();
    for (int tenth = 1; tenth <= 80; ++tenth) {
        world.tick(0.1f);
        // The assignment inside the call also updates last, so each change is noted once. Rounding
        // to tenths absorbs the small error that adding up 0.1 s steps leaves in the clock.
        if (shown() != last)
            changes.emplace_back(std::lround((world.clock().time() - started) * 10), last = shown());
    }
    // Picture 0 is up from the start (its 2 s turn changes nothing to see); 1 at 4 s, 2 at 6 s, and it stays.
    EXPECT_THAT(changes, ::testing::ElementsAre(std::pair<int, std::string>{40, "1"},
                                                std::pair<int, std::string>{60, "2"}));
}

TEST_F(MainMenuTest, TheFirstTimeHelpStopsTheWorldUntilItsLastPage) {
    // Nothing is stored under FirstTime, which makes this a first start.
    start();
    runFrames(world, 4, 1.f / 30.f);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(log.count("123123"), 1u);
    // The pages are numbered 0 to 2. Two clicks lead to pages 1 and 2, and the third, below,
    // closes the panel, lets time run again and stores FirstTime.
    for (int page = 1; page <= 2; ++page) {
        click("Canvas/HelpPanel/NextButton");
        EXPECT_TRUE(object("Canvas/HelpPanel/Page" + std::to_string(page)).activeSelf());
        EXPECT_FALSE(object("Canvas/HelpPanel/Page" + std::to_string(page - 1)).activeSelf());
    }
    click("Canvas/HelpPanel/NextButton");
    EXPECT_FALSE(object("Canvas/HelpPanel").activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(store.getInt("FirstTime"), 100);
}

TEST_F(MainMenuTest, StoredFrameRatesSetTheirToggleOrNothing) {
    struct Case {
        int stored;
        bool first, second;
        int rate;
    };
    // The clock is set to 42 before each start, a rate that no toggle offers. The stored 45
    // matches no toggle either, so finding 42 afterwards shows that the rate was left alone.
    for (const Case& c : {Case{30, true, false, 30}, Case{60, false, true, 60}, Case{45, false, false, 42}}) {
        SCOPED_TRACE(c.stored);
        store.setInt("Fps", c.stored);
        store.setInt("FirstTime", 100);
        world.clock().setTargetFrameRate(42);
        start();
        auto& options = *object("Canvas/Options").getComponent<OptionsPanel>();
        EXPECT_EQ(options.FpsToggles[0]->isOn, c.first);
        EXPECT_EQ(options.FpsToggles[1]->isOn, c.second);
        EXPECT_EQ(Time::targetFrameRate(), c.rate);
    }
}

TEST_F(MainMenuTest, TheFormButtonsChangeTheDemonstrationCharacter) {
    store.setInt("FirstTime", 100);
    start();
    click("Canvas/MainPanel/FormButtons/FishButton");
    EXPECT_TRUE(object("DemoCharacter/Fish").activeSelf());
    EXPECT_FALSE(object("DemoCharacter/Person").activeSelf());
    runFrames(world, 60, 1.f / 30.f);
    click("Canvas/MainPanel/FormButtons/BeeButton");
    EXPECT_TRUE(object("DemoCharacter/Bee").activeSelf());
    click("Canvas/MainPanel/FormButtons/PersonButton");
    // The fish and the bee are checked right after their clicks, but the return to the person is
    // given 40 frames first.
    runFrames(world, 40, 1.f / 30.f);
    EXPECT_TRUE(object("DemoCharacter/Person").activeSelf());
    EXPECT_FALSE(object("DemoCharacter/Bee").activeSelf());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(MainMenuTest, ResettingProgressReturnsTheGameToAFirstStart) {
    store.setInt("LevelsUnlocked", 3);
    store.setInt("CurrLevel", 2);
    store.setInt("FirstTime", 100);
    store.setInt("Fps", 60);
    start();
    click("Canvas/MainPanel/OptionsButton");
    click("Canvas/OptionsPanel/ResetButton");
    EXPECT_TRUE(store.values().empty());
    store.save();
    start();
    EXPECT_TRUE(object("Canvas/HelpPanel").activeSelf());
    // The store held 60 before the reset, so 30 must be the rate used when none is stored.
    EXPECT_EQ(Time::targetFrameRate(), 30);
    EXPECT_EQ(store.getInt("LevelsUnlocked"), 0);
    EXPECT_EQ(store.getInt("CurrLevel"), 0);
}

} // namespace
