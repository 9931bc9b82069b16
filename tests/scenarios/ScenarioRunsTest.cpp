/*
 * Plays scenario files through the real binary and checks the state each run ends in. play()
 * starts a run, expects exit code 0 and no error line, then loads the dump into a member that
 * object(), fields() and active() read. Every play() replaces that dump, so checks on one run must
 * come before the next. setting() asks the binary itself for a stored value from the same data
 * directory, which lets a test see what one run hands on to another.
 */
#include "support/BinaryRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The game as a player meets it, played by the headless runner from the scenario files beside this
// test: each run is the real binary on the real scenes, checked through its log, its dump and the
// saved settings it leaves in the data directory.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::Outcome;
using testing_support::runBinary;
using testing_support::TempDir;

// Resolves step files and ad settings alike, as both lie in the same directory.
fs::path scenario(const std::string& name) {
    return testing_support::sourceDir() / "tests/scenarios" / name;
}

class ScenarioRunsTest : public testing::Test {
protected:
    // Runs a scene for `seconds` at 30 frames per second with a scenario and ad settings.
    Outcome play(const std::string& scene, const std::string& steps, double seconds,
                 const std::vector<std::string>& extra = {}, const std::string& ads = {}) {
        std::vector<std::string> args{
            "--headless", "--scene",    scene,         "--seconds", std::to_string(seconds), "--fps",
            "30",         "--data-dir", data.string(), "--dump",    dumpFile.string()};
        // An empty name leaves the option out, so the scene runs without steps.
        if (!steps.empty()) args.insert(args.end(), {"--scenario", scenario(steps).string()});
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env{"FORMSHIFT_DATA=" + testing_support::sourceDir().string()};
        if (!ads.empty()) env.push_back("FORMSHIFT_AD_SETTINGS=" + scenario(ads).string());
        Outcome outcome = runBinary(dir, args, env);
        // These checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value. A failed run is therefore recorded and play() still goes on to parse the dump.
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_THAT(outcome.out, testing::Not(HasSubstr("error: "))) << outcome.out;
        dump = json::parse(testing_support::readText(dumpFile));
        return outcome;
    }
    // The reference points into the member dump and ends with the next play().
    const json& object(const std::string& path) const {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return o;
        throw std::runtime_error("no object " + path + " in the dump");
    }
    // Takes the first component of the given type, so a second one of the same type on an object
    // is not reached.
    const json& fields(const std::string& path, const std::string& type) const {
        for (const json& c : object(path)["components"])
            if (c["type"] == type) return c["fields"];
        throw std::runtime_error(path + " has no " + type);
    }
    // A path missing from the dump throws, so a renamed object is not mistaken for an inactive
    // one.
    bool active(const std::string& path) const { return object(path)["activeInScene"].get<bool>(); }
    // Cuts the output at the first line end, turning "0\n" into "0". The exit code is not checked;
    // a failed read shows only through the value the test compares.
    std::string setting(const std::string& key) {
        Outcome got = runBinary(dir, {"settings", "get", key, "--data-dir", data.string()});
        return got.out.substr(0, got.out.find('\n'));
    }

    // Must stay declared before data and dumpFile, whose initialisers use it.
    TempDir dir;
    fs::path data = dir.path() / "data";
    fs::path dumpFile = dir.path() / "dump.json";
    json dump;
};

TEST_F(ScenarioRunsTest, AFirstStartOpensOnlyTheFirstLevelButton) {
    play("Main Menu", "first_start.json", 0.5);
    // Level1 must be clickable with its lock off, and Level2 to Level4 the other way round.
    for (int i = 1; i <= 4; ++i) {
        const std::string button = "Canvas/LevelSelectionPanel/LevelButtons/Level" + std::to_string(i);
        SCOPED_TRACE(button);
        EXPECT_EQ(fields(button, "Button")["interactable"], i == 1);
        EXPECT_EQ(fields(button + "/Lock", "Image")["enabled"], i != 1) << "the lock shows on closed levels";
    }
}

TEST_F(ScenarioRunsTest, ChoosingTheFirstLevelStoresItAndTheLoadingScreenOpensTheLevel) {
    const Outcome run = play("Main Menu", "choose_first_level.json", 5.0);
    EXPECT_EQ(dump["scene"]["name"], "Level");
    // Levels are counted from 0, so the first button stores "0". Settings come back as text and
    // are compared as strings.
    EXPECT_EQ(setting("CurrLevel"), "0");
    EXPECT_TRUE(active("Levels/Level0_Tutorial"));
    EXPECT_EQ(setting("FirstTime"), "100");
}

TEST_F(ScenarioRunsTest, AHeroWithTwoThirdsOfItsHealthEarnsTwoStarsOneSecondApart) {
    struct Moment {
        double seconds;
        // Each moment is a run of its own from the start, since the dump shows only the end of a
        // run. A third star one second after the second would be up by 2.3 s, so 3.5 s is late
        // enough to show that it stays away.
        bool second, third;
    };
    // levelComplete runs at 0.3 s: the first star at once, the second at 1.3 s, never a third.
    for (const Moment& m : {Moment{0.5, false, false}, Moment{1.5, true, false}, Moment{3.5, true, false}}) {
        SCOPED_TRACE(m.seconds);
        play("1", "two_stars.json", m.seconds, {"--level", "0"});
        EXPECT_FLOAT_EQ(fields("Hero", "Health")["currentHealth"].get<float>(), 68.f);
        EXPECT_TRUE(active("Canvas/LevelCompletePanel/Star0"));
        EXPECT_EQ(active("Canvas/LevelCompletePanel/Star1"), m.second);
        EXPECT_EQ(active("Canvas/LevelCompletePanel/Star2"), m.third);
    }
}

TEST_F(ScenarioRunsTest, NextLevelUnlocksTheNextLevelAndLandsInTheShowcase) {
    // The scene can be given by index, as here, or by name, as with "Main Menu".
    play("1", "next_level.json", 1.5, {"--level", "0"});
    EXPECT_EQ(dump["scene"]["name"], "CharacterPower");
    EXPECT_EQ(setting("LevelsUnlocked"), "1");
    EXPECT_EQ(setting("LevelComplete"), "1");
}

TEST_F(ScenarioRunsTest, GameOverHidesTheControlsGlidesThePanelInAndFallsBackToNetworkB) {
    const Outcome run = play("1", "game_over.json", 3.0, {"--level", "1"}, "ads_b_only.json");
    EXPECT_THAT(run.out, HasSubstr("GameOver\n"));
    EXPECT_THAT(run.out, HasSubstr("[ad network B] placement Interstitial shown"));
    // Reads activeSelf, the object's own switch, and not activeInScene as active() does.
    for (const char* hidden :
         {"Canvas/Controls", "Canvas/PauseButton", "Canvas/TimerImg", "Canvas/PlayerHealthBar"})
        EXPECT_FALSE(object(hidden)["activeSelf"].get<bool>()) << hidden;
    EXPECT_TRUE(active("Canvas/GameOverPanel"));
    // The positions are compared exactly, so the glide must have ended within the 3 s of the run.
    EXPECT_EQ(object("Canvas/GameOverPanel")["position"], object("Canvas/GameOverPanelRef")["position"]);
    EXPECT_FALSE(active("Hero")) << "the hero died";

    // Runs last because it replaces the dump checked above. One second is enough, as only the log
    // is looked at.
    const Outcome bare = play("1", "game_over.json", 1.0, {"--level", "1"}, "ads_none.json");
    EXPECT_THAT(bare.out, HasSubstr("No interstitials available"));
}

TEST_F(ScenarioRunsTest, ASkippedNetworkBVideoStartsTheSceneAgain) {
    const Outcome run = play("1", "skipped_video.json", 1.5, {"--level", "0"}, "ads_b_only.json");
    EXPECT_THAT(run.out, HasSubstr("No award given. Result was :: Skipped"));
    // The search for the line "0" begins at the award message, so the one printed by the first
    // start does not count. If the message is missing, the search starts at npos and fails too.
    const auto reload = run.out.find("No award given");
    EXPECT_NE(run.out.find("\n0\n", reload), std::string::npos) << "the level manager started again";
    EXPECT_EQ(dump["scene"]["index"], 1);
}

TEST_F(ScenarioRunsTest, HelpShowsOnceAndOptionsAreKeptAcrossRuns) {
    const Outcome first = play("Main Menu", "help_and_options.json", 1.5);
    EXPECT_THAT(first.out, HasSubstr("123123\n"));
    EXPECT_FALSE(active("Canvas/HelpPanel"));
    EXPECT_EQ(dump["timeScale"], 1.0) << "the world runs again after the last help page";
    EXPECT_EQ(dump["targetFrameRate"], 60);
    EXPECT_EQ(setting("FirstTime"), "100");
    EXPECT_EQ(setting("Fps"), "60");
    EXPECT_EQ(setting("Traffic"), "1");

    // Uses the same data directory with steps for a first start, so the toggles and the frame rate
    // checked below must come from what the first run saved.
    const Outcome second = play("Main Menu", "first_start.json", 0.5);
    EXPECT_THAT(second.out, testing::Not(HasSubstr("123123")));
    EXPECT_FALSE(object("Canvas/HelpPanel")["activeSelf"].get<bool>());
    EXPECT_EQ(fields("Canvas/OptionsPanel/FpsGroup/Fps60", "Toggle")["isOn"], true);
    EXPECT_EQ(fields("Canvas/OptionsPanel/FpsGroup/Fps30", "Toggle")["isOn"], false);
    EXPECT_EQ(fields("Canvas/OptionsPanel/TrafficGroup/Traffic1", "Toggle")["isOn"], true);
    EXPECT_EQ(dump["targetFrameRate"], 60);
}

TEST_F(ScenarioRunsTest, TheStoreLinksOpenThroughTheSystemAndQuitEndsTheRun) {
    const Outcome run = play("Main Menu", "rate_and_quit.json", 5.0);
    EXPECT_THAT(run.out, HasSubstr("[link] https://www.example.com/formshift/rate\n"));
    EXPECT_THAT(run.out, HasSubstr("[link] https://www.example.com/formshift/more-games\n"));
    EXPECT_THAT(run.out, HasSubstr("[application] quit\n"));
    // The full 5 s would be 150 frames; fewer than 30 means the quit ended the run within the
    // first second.
    EXPECT_LT(dump["frameCount"].get<int>(), 30) << "the run stopped at the quit";
}

TEST_F(ScenarioRunsTest, HoldingQSlowsTheLevelToAQuarter) {
    play("1", "slow_motion.json", 0.5);
    EXPECT_EQ(dump["timeScale"], 0.25);
    // The physics step shrinks with the time scale, 0.02 * 0.25 = 0.005, so a real second still
    // holds 50 steps: 0.25 s of game time divided by 0.005.
    EXPECT_EQ(dump["physicsStep"], 0.005);
}

} // namespace
