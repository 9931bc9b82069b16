#include "app/Scenario.h"
#include "combat/Health.h"
#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/localization/Localization.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

// Whole stretches of play on the shipped level scene, driven only by the input steps of the scenario
// files in playthroughs/ (joystick axes, the form slider, buttons; the tutorial's opening dialogue is
// paged through first, as it holds the controls), the way a player loses a level
// by each cause the world gives, and comes out of the water where the world lets it.

namespace {

namespace fs = std::filesystem;
using namespace engine;
using testing::HasSubstr;
using testing_support::objectAt;
using testing_support::Outcome;
using testing_support::runBinary;
using testing_support::sourceDir;
using testing_support::TempDir;

fs::path playthrough(const std::string& name) {
    return sourceDir() / "tests/scenarios/playthroughs" / name;
}

class PlaythroughTest : public testing::Test {
protected:
    void start(int level, const std::string& steps) {
        world.settings().setInt("CurrLevel", level);
        world.scenes().setDataRoot(sourceDir());
        world.scenes().loadNow(1);
        scenario = app::Scenario::read(playthrough(steps));
    }
    // Plays on until `seconds` since the start.
    void playUntil(double seconds) {
        for (; elapsed < seconds - 1e-9; ++frame, elapsed += step) {
            scenario.runDue(world, frame, elapsed);
            world.tick(step);
        }
    }
    GameObject& object(const std::string& path) { return objectAt(world, path); }
    std::string inPlay() { return PlayerController::instance->ActiveGameObject()->name(); }
    size_t gameOvers() const { return log.count("GameOver"); }

    float step = 1.f / 30.f;
    double elapsed = 0.0;
    World world;
    LogCapture log;
    app::Scenario scenario;
    uint64_t frame = 0;
};

// Each form warning, reached by play: what shows and what it tells the player to do, in both
// languages, and the level ending 5 s after it showed with the reason on the game-over panel.
TEST_F(PlaythroughTest, EachFormWarningSaysWhatToDoAndEndsTheTutorialFiveSecondsAfterItShows) {
    const struct {
        const char* steps;
        const char* warning;
        double shown;       // a moment when the warning is up and the level still runs
        const char* advice; // in the warning, English then Urdu
        const char* urduAdvice;
        const char* reason; // the phrase on the game-over panel
    } cases[] = {
        // The person chosen at the fish's depth; the bee chosen there; walked off the pier's side;
        // swum into the warehouse's foundation.
        {"lose_person_under_water.json", "Canvas/RobotWarning", 7, "Turn into the fish", "Machhli ban",
         "loss.water"},
        {"lose_bee_under_water.json", "Canvas/HeliWarning", 7, "Turn into the fish", "Machhli ban",
         "loss.bee"},
        {"lose_person_off_the_pier.json", "Canvas/RobotWarning", 3.5, "Turn into the fish", "Machhli ban",
         "loss.water"},
        {"lose_fish_into_a_foundation.json", "Canvas/WarningText", 23, "Turn back", "Wapas muren",
         "loss.building"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        frame = 0;
        elapsed = 0.0;
        log.clear();
        world.system<Localization>().setLanguage(0);
        start(0, c.steps);
        playUntil(c.shown);
        ASSERT_TRUE(object(c.warning).activeSelf());
        const Text& warning = *object(c.warning).getComponent<Text>();
        EXPECT_THAT(warning.text, HasSubstr(c.advice));
        world.system<Localization>().setLanguage(1);
        EXPECT_THAT(warning.text, HasSubstr(c.urduAdvice));
        world.system<Localization>().setLanguage(0);
        EXPECT_EQ(gameOvers(), 0u);
        playUntil(c.shown + 5.5);
        EXPECT_EQ(gameOvers(), 1u);
        EXPECT_TRUE(object("Canvas/GameOverPanel").activeSelf());
        const Text& reason = *object("Canvas/GameOverPanel/Reason").getComponent<Text>();
        EXPECT_EQ(reason.text, world.system<Localization>().text(c.reason));
        EXPECT_TRUE(world.system<Localization>().has(c.reason));
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
    }
}

TEST_F(PlaythroughTest, TheFishSwimmingOutPastTheReefIsCaughtByTheChecker) {
    start(0, "lose_fish_past_the_reef.json");
    playUntil(20);
    EXPECT_EQ(gameOvers(), 0u) << "inside the reef the open water is safe";
    playUntil(62);
    EXPECT_EQ(log.count("gameover"), 1u);
    EXPECT_EQ(gameOvers(), 1u);
    EXPECT_LT(object("Hero/Fish").transform().position().z, 760.f) << "beyond the reef";
    EXPECT_EQ(object("Canvas/GameOverPanel/Reason").getComponent<Text>()->text, "You left the harbour.");
}

TEST_F(PlaythroughTest, TheFishComesUpTheBeachAndThePersonWalksOnWithoutAWarning) {
    start(0, "fish_up_the_beach.json");
    playUntil(20);
    ASSERT_EQ(inPlay(), "Fish");
    EXPECT_LT(object("Hero/Fish").transform().position().y, 60.f);
    playUntil(41);
    EXPECT_GT(object("Hero/Fish").transform().position().y, 60.f) << "up the slope, out of the water";
    playUntil(50);
    EXPECT_EQ(inPlay(), "ThirdPersonController");
    const Vec3 person = object("Hero/ThirdPersonController").transform().position();
    EXPECT_GT(person.y, 60.5f) << "standing on the quay";
    EXPECT_GT(person.z, 950.f) << "and walked on along it";
    EXPECT_FALSE(object("Canvas/RobotWarning").activeSelf());
    EXPECT_EQ(gameOvers(), 0u);
}

TEST_F(PlaythroughTest, TheHarboursCountdownEndsTheLevelOnceWhenItRunsOut) {
    start(1, "hide_under_the_deck.json"); // the fish under the deck, out of the guards' reach
    step = 0.1f; // long frames: the countdown counts physics steps, which stay 0.02 s
    playUntil(2);
    const float length = GameManager::instance->TimerValues.at(1);
    playUntil(length - 2);
    EXPECT_EQ(gameOvers(), 0u);
    EXPECT_GT(object("Canvas/TimerImg").getComponent<Image>()->fillAmount, 0.f);
    playUntil(length + 3);
    EXPECT_EQ(gameOvers(), 1u) << "once, however long the panel stays";
    EXPECT_TRUE(object("Canvas/GameOverPanel").activeSelf());
    EXPECT_EQ(object("Canvas/GameOverPanel/Reason").getComponent<Text>()->text, "The countdown ran out.");
}

// Walking along the harbour's main street into the docks, past the soldiers and gunners without
// answering their fire, the hero's health runs out.
TEST_F(PlaythroughTest, TheHarboursGuardsWearDownAHeroThatWalksIntoThem) {
    start(1, "lose_walking_into_the_guards.json");
    const Health& health = *object("Hero").getComponent<Health>();
    playUntil(40);
    EXPECT_EQ(health.currentHealth, 100.f) << "the street is safe until the docks";
    EXPECT_EQ(gameOvers(), 0u);
    playUntil(70);
    EXPECT_LE(health.currentHealth, 0.f);
    EXPECT_EQ(gameOvers(), 1u);
    EXPECT_TRUE(object("Canvas/GameOverPanel").activeSelf());
    EXPECT_FALSE(object("Canvas/RobotWarning").activeSelf()) << "lost by health, not by a warning";
    EXPECT_EQ(object("Canvas/GameOverPanel/Reason").getComponent<Text>()->text, "You ran out of health.");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// From the main menu through the loading screen into the tutorial, lost, and home again; a second
// start of the game keeps what the first one saved.
TEST(JourneyTest, MenuLoadingScreenLevelAndHomeWithTheStoreCarriedAcrossRuns) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path dump = dir.path() / "dump.json";
    const auto run = [&](const std::string& seconds, const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless",  "--scene", "Main Menu",  "--seconds",
                                      seconds,       "--fps",   "30",         "--data-dir",
                                      data.string(), "--dump",  dump.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome outcome = runBinary(dir, args, {"FORMSHIFT_DATA=" + sourceDir().string()});
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_THAT(outcome.out, testing::Not(HasSubstr("error: ")));
        return outcome;
    };
    const auto activeObjects = [&] {
        const nlohmann::json d = nlohmann::json::parse(testing_support::readText(dump));
        std::set<std::string> active;
        for (const auto& o : d["objects"])
            if (o["activeInScene"].get<bool>()) active.insert(o["path"].get<std::string>());
        return std::pair{d["scene"]["name"].get<std::string>(), active};
    };

    const Outcome first = run("26", {"--scenario", playthrough("journey_menu_level_and_home.json").string()});
    EXPECT_THAT(first.out, HasSubstr("GameOver"));
    auto [scene, active] = activeObjects();
    EXPECT_EQ(scene, "Main Menu") << "home after the lost level";
    EXPECT_TRUE(active.contains("Canvas/MainPanel"));
    EXPECT_FALSE(active.contains("Canvas/HelpPanel"));

    run("1", {});
    std::tie(scene, active) = activeObjects();
    EXPECT_FALSE(active.contains("Canvas/HelpPanel")) << "the help pages were seen in the first run";
    const Outcome level = runBinary(dir, {"settings", "get", "CurrLevel", "--data-dir", data.string()});
    EXPECT_EQ(level.out, "0\n") << "the level chosen in the first run";
}

} // namespace
