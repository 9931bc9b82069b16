/*
 * Checks the two simulated advertisement networks and the JSON settings that steer them. The first
 * group reads settings files, good, missing and faulty, and looks at the values and warnings that
 * come out. The second hands a settings object to the AdNetworks system, makes requests and steps
 * the world's frames, because loads, initialisation and callbacks complete on a later frame and
 * not inside the call. What was shown is read from the networks' own list and from the captured
 * log. The last group covers the environment variable that names the settings file for a world
 * nobody has configured.
 */
#include "platform/adnet/AdNetworks.h"
#include "platform/adnet/SimulatedAdNetworkA.h"
#include "platform/adnet/SimulatedAdNetworkB.h"
#include "platform/core/World.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// --- the settings file ---

class AdSettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
};

// Most values here differ from the defaults, so a key that was ignored would be noticed. The
// banner gives no delay and must end up with 0.
TEST_F(AdSettingsTest, AGoodFileSetsEveryValue) {
    const auto file = dir.write("ads.json", R"({
      "networkA": {"banner": {"fills": false},
                   "interstitial": {"fills": true, "loadDelay": 1.5},
                   "rewardedVideo": {"fills": false, "loadDelay": 0.25}},
      "networkB": {"initializes": false, "gameId": "1234567", "defaultPlacementReady": false,
                   "placements": {"Interstitial": false, "Bonus": true}, "videoResult": "Skipped"}
    })");
    const AdSettings s = AdSettings::read(file);
    EXPECT_FALSE(s.networkA.banner.fills);
    EXPECT_EQ(s.networkA.banner.loadDelay, 0.f);
    EXPECT_TRUE(s.networkA.interstitial.fills);
    EXPECT_FLOAT_EQ(s.networkA.interstitial.loadDelay, 1.5f);
    EXPECT_FALSE(s.networkA.rewardedVideo.fills);
    EXPECT_FLOAT_EQ(s.networkA.rewardedVideo.loadDelay, 0.25f);
    EXPECT_FALSE(s.networkB.initializes);
    EXPECT_EQ(s.networkB.gameId, "1234567");
    EXPECT_FALSE(s.networkB.defaultPlacementReady);
    EXPECT_FALSE(s.networkB.placementReady("Interstitial"));
    EXPECT_TRUE(s.networkB.placementReady("Bonus"));
    // A placement that is not listed counts as ready. The false given for defaultPlacementReady
    // concerns the default placement alone and does not spread to named ones.
    EXPECT_TRUE(s.networkB.placementReady("NotListed"));
    EXPECT_EQ(s.networkB.videoResult, ShowResult::Skipped);
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

// Reading a missing file directly logs nothing. The warning about a missing file belongs to the
// case where the environment variable names it, tested at the end.
TEST_F(AdSettingsTest, AMissingFileGivesTheDefaultsSilently) {
    const AdSettings s = AdSettings::read(dir.path() / "none.json");
    EXPECT_TRUE(s.networkA.banner.fills && s.networkA.interstitial.fills && s.networkA.rewardedVideo.fills);
    EXPECT_EQ(s.networkA.interstitial.loadDelay, 0.f);
    EXPECT_TRUE(s.networkB.initializes);
    EXPECT_EQ(s.networkB.gameId, "3456789");
    EXPECT_TRUE(s.networkB.defaultPlacementReady);
    EXPECT_EQ(s.networkB.videoResult, ShowResult::Finished);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdSettingsTest, AFileThatDoesNotParseWarnsWithTheFileAndPlaceAndGivesTheDefaults) {
    const auto file = dir.write("ads.json", "{\"networkB\": {\"gameId\": \"1234567\",}\n");
    const AdSettings s = AdSettings::read(file);
    EXPECT_EQ(s.networkB.gameId, "3456789");
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_THAT(log.warnings()[0], HasSubstr(file.string()));
    EXPECT_THAT(log.warnings()[0], HasSubstr("line 1"));
}

// One faulty settings file: the text, the JSON path the warning must name, and a check of the
// values that result. Unlike a file that does not parse, a wrong value costs only itself.
struct WrongValue {
    const char* name;
    const char* json;
    const char* pointer;
    // The wrong value is back at its default and the good values beside it are kept.
    std::function<void(const AdSettings&)> check;
    friend void PrintTo(const WrongValue& c, std::ostream* out) { *out << c.name; }
};

class AdSettingsWrongValueTest : public AdSettingsTest, public ::testing::WithParamInterface<WrongValue> {};

// The count must be exactly one, so neither a second warning for the same fault nor a complaint
// about the good values beside it gets through.
TEST_P(AdSettingsWrongValueTest, WarnsOnceWithTheFileAndPathAndKeepsTheDefault) {
    const auto file = dir.write("ads.json", GetParam().json);
    const AdSettings s = AdSettings::read(file);
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_THAT(log.warnings()[0], HasSubstr(file.string() + ": at " + GetParam().pointer + ":"));
    GetParam().check(s);
}

// The last argument turns each case's name into part of the test's name, so the names have to be
// unique and made of letters and digits. GameIdAsNumber uses the same digits as the default id, so
// its value check would pass even if the number were taken; there the warning is what proves the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    AdSettingsFiles, AdSettingsWrongValueTest,
    ::testing::Values(
        WrongValue{"NegativeDelay", R"({"networkA": {"interstitial": {"loadDelay": -1, "fills": false}}})",
                   "/networkA/interstitial/loadDelay",
                   [](const AdSettings& s) {
                       EXPECT_EQ(s.networkA.interstitial.loadDelay, 0.f);
                       EXPECT_FALSE(s.networkA.interstitial.fills);
                   }},
        WrongValue{"FillsAsText", R"({"networkA": {"banner": {"fills": "yes"}}})", "/networkA/banner/fills",
                   [](const AdSettings& s) { EXPECT_TRUE(s.networkA.banner.fills); }},
        WrongValue{"FormatNotAnObject", R"({"networkA": {"rewardedVideo": 3}})", "/networkA/rewardedVideo",
                   [](const AdSettings& s) { EXPECT_TRUE(s.networkA.rewardedVideo.fills); }},
        WrongValue{"UnknownResult", R"({"networkB": {"videoResult": "Won", "gameId": "42"}})",
                   "/networkB/videoResult",
                   [](const AdSettings& s) {
                       EXPECT_EQ(s.networkB.videoResult, ShowResult::Finished);
                       EXPECT_EQ(s.networkB.gameId, "42");
                   }},
        WrongValue{"GameIdAsNumber", R"({"networkB": {"gameId": 3456789}})", "/networkB/gameId",
                   [](const AdSettings& s) { EXPECT_EQ(s.networkB.gameId, "3456789"); }},
        WrongValue{"GameIdNotDigits", R"({"networkB": {"gameId": "34a6789"}})", "/networkB/gameId",
                   [](const AdSettings& s) { EXPECT_EQ(s.networkB.gameId, "3456789"); }},
        WrongValue{"PlacementNotAFlag",
                   R"({"networkB": {"placements": {"Interstitial": 1, "Bonus": false}}})",
                   "/networkB/placements/Interstitial",
                   [](const AdSettings& s) {
                       // The refused entry is treated like one that was never listed, and so is
                       // ready, while Bonus beside it keeps its false.
                       EXPECT_TRUE(s.networkB.placementReady("Interstitial"));
                       EXPECT_FALSE(s.networkB.placementReady("Bonus"));
                   }},
        WrongValue{"MisspelledKey", R"({"networkB": {"initialises": false}})", "/networkB/initialises",
                   [](const AdSettings& s) { EXPECT_TRUE(s.networkB.initializes); }},
        WrongValue{"RootNotAnObject", R"([1, 2])", "/",
                   [](const AdSettings& s) { EXPECT_TRUE(s.networkB.initializes); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the simulations, driven by the world's frame loop ---

class AdSimulationTest : public ::testing::Test {
protected:
    AdNetworks& networks() { return world.system<AdNetworks>(); }
    // Tests change the settings member first and then call this to hand it over; networks and
    // advertisements are fetched afterwards.
    void configure() { networks().configure(settings); }
    // With the default step, ten frames make one second of unscaled time.
    void frames(int count, float step = 0.1f) { runFrames(world, count, step); }

    AdSettings settings;
    World world;
    LogCapture log;
};

TEST_F(AdSimulationTest, ALoadFinishesOnALaterFrameAfterItsDelayInUnscaledTime) {
    settings.networkA.interstitial.loadDelay = 0.5f;
    configure();
    // With a scale of 0 the scaled clock stands still, so a delay counted in game time would never
    // run out and the load below would never finish.
    world.clock().setTimeScale(0.f); // the game is paused while an advertisement waits
    auto ad = networks().networkA().createInterstitial("unit-i");
    ad->load(AdRequest{});
    EXPECT_FALSE(ad->isLoaded());
    frames(4); // 0.4 s
    EXPECT_FALSE(ad->isLoaded());
    // The fifth frame brings the waiting time to 0.5 s, the configured delay.
    frames(1);
    EXPECT_TRUE(ad->isLoaded());

    auto quick = networks().networkA().createBanner("unit-b", BannerSize::SmartBanner, AdPosition::Bottom);
    // Calling show before the load is allowed for a banner: the wish is remembered, and the banner
    // appears on the frame in which its load finishes.
    quick->show();
    quick->load(AdRequest{});
    EXPECT_TRUE(networks().shown().empty())
        << "even without a delay a load is never finished inside the call";
    frames(1);
    EXPECT_THAT(networks().shown(), ElementsAre(ShownAd{'A', AdFormat::Banner, "unit-b"}));
    EXPECT_TRUE(log.contains("[ad network A] banner shown at the bottom (unit unit-b)"));
}

TEST_F(AdSimulationTest, AFormatThatDoesNotFillNeverLoadsAndSaysSo) {
    settings.networkA.rewardedVideo.fills = false;
    configure();
    auto ad = networks().networkA().createRewardedVideo("unit-r");
    ad->load(AdRequest{});
    // Ten frames are far more than a load without delay needs, so a late success would be seen.
    // The log count of 1 also shows that the failure is reported once and not on every frame.
    frames(10);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(log.count("[ad network A] rewarded video failed to load (unit unit-r): no fill"), 1u);
}

TEST_F(AdSimulationTest, AnInterstitialShowsOnceAndADestroyedBannerNeverAppears) {
    configure();
    auto ad = networks().networkA().createInterstitial("unit-i");
    auto banner = networks().networkA().createBanner("unit-b", BannerSize::SmartBanner, AdPosition::Bottom);
    ad->load(AdRequest{});
    banner->load(AdRequest{});
    banner->show();
    // The banner is destroyed while its load is still pending and after it was asked to show, the
    // moment at which a leftover request could still bring it up on the next frame.
    banner->destroy();
    frames(1);
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    // The first show used up the loaded interstitial, so this one finds nothing ready. It adds a
    // log line but no entry to the list of shown advertisements, and a new load would be needed to
    // show again.
    ad->show();
    EXPECT_THAT(networks().shown(), ElementsAre(ShownAd{'A', AdFormat::Interstitial, "unit-i"}));
    EXPECT_THAT(log.messages(), ElementsAre("[ad network A] interstitial shown (unit unit-i)",
                                            "[ad network A] interstitial not ready (unit unit-i)"));
    // The counters record requests and not outcomes, so the destroyed banner still counts as
    // created.
    EXPECT_EQ(networks().simulatedA()->created(AdFormat::Banner), 1);
    EXPECT_EQ(networks().simulatedA()->loadsRequested(AdFormat::Interstitial), 1);
}

TEST_F(AdSimulationTest, InitialisationAndRewardedVideoNotificationsArriveOnTheFrameAfter) {
    configure();
    int completed = 0;
    std::vector<std::string> heard;
    networks().networkA().initialize([&] { ++completed; });
    auto ad = networks().networkA().createRewardedVideo("unit-r");
    ad->subscribeUserEarnedReward([&](const AdReward& r) { heard.push_back("reward " + r.type); });
    ad->subscribeFailedToShow([&](const AdError& e) { heard.push_back("failed " + e.message); });
    // A show without a load is answered by the failure callback, and that too waits for the next
    // frame, which leaves the list of heard events empty just below.
    ad->show(); // not loaded yet
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(heard.empty());
    frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(networks().simulatedA()->isInitialized());
    EXPECT_THAT(heard, ElementsAre("failed the rewarded video is not loaded"));
    ad->load(AdRequest{});
    frames(1);
    ad->show();
    // Still only the earlier failure: the reward is not delivered inside show.
    EXPECT_EQ(heard.size(), 1u);
    frames(1);
    // The first "reward" is the prefix added by the callback above, the second is the type the
    // simulation reports.
    EXPECT_THAT(heard, ElementsAre("failed the rewarded video is not loaded", "reward reward"));
    // Further frames must not deliver the same notification again.
    frames(3);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AdSimulationTest, NetworkBInitialisesOnTheNextFrameAndAnswersReadinessPerPlacement) {
    // Only Interstitial is listed, as not ready. Bonus is left out on purpose, to show that an
    // unlisted placement is ready once the network is initialised.
    settings.networkB.placements = {{"Interstitial", false}};
    configure();
    AdNetworkB& b = networks().networkB();
    EXPECT_FALSE(b.isReady("Bonus")) << "nothing is ready before initialisation";
    b.initialize("3456789");
    EXPECT_FALSE(b.isInitialized());
    frames(1);
    EXPECT_TRUE(b.isInitialized());
    EXPECT_TRUE(b.isReady());
    EXPECT_TRUE(b.isReady("Bonus"));
    EXPECT_FALSE(b.isReady("Interstitial"));
    // Showing a placement that is not ready does nothing but log, so the list of shown
    // advertisements holds Bonus alone.
    b.show("Interstitial");
    b.show("Bonus");
    EXPECT_THAT(networks().shown(), ElementsAre(ShownAd{'B', AdFormat::Placement, "Bonus"}));
    EXPECT_THAT(log.messages(), ElementsAre("[ad network B] placement Interstitial not ready",
                                            "[ad network B] placement Bonus shown"));
}

TEST_F(AdSimulationTest, NetworkBStaysUninitialisedWhenTheSettingsSaySoOrTheGameIdIsNotDigits) {
    struct Case {
        bool initializes;
        const char* gameId;
    };
    // The first case has a valid id and is stopped by the settings; the second is allowed by the
    // settings and stopped by an id that is not made of digits. Either condition alone is enough
    // to fail.
    for (const Case c : {Case{false, "3456789"}, Case{true, "game"}, Case{true, ""}}) {
        settings.networkB.initializes = c.initializes;
        configure();
        // Each round expects exactly one message, so those of the round before have to go first.
        log.clear();
        networks().networkB().initialize(c.gameId);
        frames(2);
        EXPECT_FALSE(networks().networkB().isInitialized()) << c.gameId;
        EXPECT_FALSE(networks().networkB().isReady());
        EXPECT_THAT(log.messages(), ElementsAre(std::string("[ad network B] initialisation failed (game \"") +
                                                c.gameId + "\")"));
    }
}

TEST_F(AdSimulationTest, ADefaultPlacementVideoReportsTheConfiguredResultOnTheFrameAfter) {
    // The network is configured and initialised again for each result, since the result comes from
    // the settings and a video needs an initialised network.
    for (ShowResult configured : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        settings.networkB.videoResult = configured;
        configure();
        networks().networkB().initialize("3456789");
        frames(1);
        std::vector<ShowResult> results;
        networks().networkB().show(ShowOptions{[&](ShowResult r) { results.push_back(r); }});
        EXPECT_TRUE(results.empty()) << "never inside the call";
        // This frame delivers the result while the vector that the callback refers to is still
        // alive; the vector ends with each round of the loop.
        frames(1);
        EXPECT_THAT(results, ElementsAre(configured));
        EXPECT_EQ(networks().shown().back(), (ShownAd{'B', AdFormat::DefaultPlacement, ""}));
    }

    // The loop left Finished as the configured result, so the Failed expected below can only come
    // from the placement not being ready.
    settings.networkB.defaultPlacementReady = false;
    configure();
    networks().networkB().initialize("3456789");
    frames(1);
    const size_t shownBefore = networks().shown().size();
    std::vector<ShowResult> results;
    networks().networkB().show(ShowOptions{[&](ShowResult r) { results.push_back(r); }});
    frames(1);
    EXPECT_THAT(results, ElementsAre(ShowResult::Failed)) << "a placement that is not ready fails";
    EXPECT_EQ(networks().shown().size(), shownBefore);
}

// --- where an unconfigured world takes its settings from ---

class AdNetworksEnvironmentTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the variable is removed even after a failed
    // assertion; otherwise worlds made by later tests would read this test's file.
    void TearDown() override { unsetenv(AdNetworks::settingsVariable); }
    TempDir dir;
    LogCapture log;
};

// Each step builds a new World in its own block, so none sees settings that an earlier one has
// already taken in.
TEST_F(AdNetworksEnvironmentTest, TheFileNamedByTheVariableIsReadAndAMissingOneIsWarnedAbout) {
    {
        World world;
        EXPECT_EQ(world.system<AdNetworks>().settings().networkB.gameId, "3456789")
            << "no variable: the defaults";
    }
    // setenv copies the text, so the temporary path may end with this statement. The final 1 lets
    // it replace a value that is already set.
    setenv(AdNetworks::settingsVariable,
           dir.write("ads.json", R"({"networkB": {"gameId": "1111111"}})").c_str(), 1);
    {
        World world;
        EXPECT_EQ(world.system<AdNetworks>().settings().networkB.gameId, "1111111");
    }
    EXPECT_TRUE(log.warnings().empty());
    const std::string missing = (dir.path() / "missing.json").string();
    setenv(AdNetworks::settingsVariable, missing.c_str(), 1);
    {
        World world;
        EXPECT_EQ(world.system<AdNetworks>().settings().networkB.gameId, "3456789");
    }
    ASSERT_EQ(log.warnings().size(), 1u);
    // The world falls back to the defaults, but the warning names the path, so a mistyped variable
    // does not pass unnoticed.
    EXPECT_THAT(log.warnings()[0], HasSubstr(missing));
}

} // namespace
