/*
 * Drives the adds component against two simulated ad networks, with scenes loaded from JSON and
 * frames stepped by hand. A test edits `settings` first; start() or load() then configures the
 * networks with them and loads the scene. The checks read the simulators' counters, the list of
 * shown ads and the captured log. A shown ad is compared by network letter, format and unit or
 * placement, so an expectation also says which network supplied it.
 */
#include "ads/adds.h"

#include "platform/adnet/AdNetworks.h"
#include "platform/adnet/SimulatedAdNetworkA.h"
#include "platform/adnet/SimulatedAdNetworkB.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "support/SceneFixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace engine {
// Test names and failure messages show the result by its name.
void PrintTo(ShowResult result, std::ostream* out) {
    *out << showResultName(result);
}
} // namespace engine

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char* const unitIds =
    R"("adUnitIdInterstitial": "unit-i", "adUnitIdBanner": "unit-b", "adUnitIdRewarded": "unit-r")";

// One scene with the advertisement object; the networks are configured from `settings` first.
class AddsTest : public ::testing::Test {
protected:
    // `fields` is pasted into the component's JSON object right after its type and a comma, so it
    // must be a valid member list. Tests that add a field append it to unitIds with a comma in
    // front.
    void start(const std::string& fields = unitIds) {
        networks().configure(settings);
        loadSceneText(world,
                      R"({"objects": [{"name": "Ads", "components": [{"type": "adds", )" + fields + "}]}]}",
                      dir);
        frames(2); // onStart and its loads, then network B's initialisation
    }
    // Makes a logged error fail a test of this fixture even when its own checks pass.
    void TearDown() override { EXPECT_THAT(log.errors(), IsEmpty()); }

    void frames(int count, float step = 1.f / 30.f) { runFrames(world, count, step); }
    AdNetworks& networks() { return world.system<AdNetworks>(); }
    SimulatedAdNetworkA& a() { return *networks().simulatedA(); }
    SimulatedAdNetworkB& b() { return *networks().simulatedB(); }
    // Goes through the static instance at each call, so it follows the current object and must not
    // be used once that is gone.
    adds& ads() { return *adds::instance; }
    // What reached the screen after the banner.
    std::vector<ShownAd> fullScreen() {
        // Banners are left out because starting the component already shows one, which would
        // otherwise head the expected lists.
        std::vector<ShownAd> shown;
        for (const auto& s : networks().shown())
            if (s.format != AdFormat::Banner) shown.push_back(s);
        return shown;
    }

    AdSettings settings;
    TempDir dir;
    // Members are destroyed in reverse order, so the world goes before the directory it was loaded
    // with.
    World world;
    LogCapture log;
};

// ElementsAre checks names, order and number, so a field or method added, renamed or moved in the
// registration fails here until the list is changed too.
TEST_F(AddsTest, RegistersItsSceneFieldsInOrderAndTheOperationsScenesBind) {
    std::vector<std::string> fields, methods;
    for (const auto& f : classInfoOf<adds>().fields)
        fields.push_back(f.name);
    for (const auto& m : classInfoOf<adds>().methods)
        methods.push_back(m.name);
    EXPECT_THAT(fields, ElementsAre("adUnitIdInterstitial", "adUnitIdBanner", "adUnitIdRewarded", "gameId",
                                    "interstitialPlacement", "videoPlacement"));
    EXPECT_THAT(methods,
                ElementsAre("ShowInterstitial", "ShowRewardedVideo", "ShowVideoPlacement", "onClose"));
}

TEST_F(AddsTest, BeforeItsFirstFrameItShowsTheBannerLoadsBothFormatsAndInitialisesBothNetworks) {
    start();
    EXPECT_TRUE(a().isInitialized());
    EXPECT_THAT(networks().shown(), ElementsAre(ShownAd{'A', AdFormat::Banner, "unit-b"}));
    EXPECT_TRUE(log.contains("[ad network A] banner shown at the bottom (unit unit-b)"));
    // One object and one load per format show that nothing is requested twice during start.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo}) {
        EXPECT_EQ(a().created(f), 1);
        EXPECT_EQ(a().loadsRequested(f), 1);
    }
    EXPECT_TRUE(b().isInitialized());
    EXPECT_EQ(b().initializedWith(), "3456789") << "the game id comes from the ad settings";
    // The scene gives no game id, so the component's field must have been filled from the
    // settings.
    EXPECT_EQ(ads().gameId, "3456789");
}

TEST_F(AddsTest, AGameIdSetInTheSceneOverridesTheSetting) {
    // The setting and the scene use different ids, so the value network B received tells which one
    // won.
    settings.networkB.gameId = "1234567";
    start(std::string(unitIds) + R"(, "gameId": "7654321")");
    EXPECT_EQ(b().initializedWith(), "7654321");
}

// One row of the interstitial table: `setUp` edits the settings before the scene loads, and the
// last two members are the exact screen and log results. PrintTo gives failure messages the row's
// name.
struct InterstitialCase {
    const char* name;
    std::function<void(AdSettings&)> setUp;
    std::string placement; // interstitialPlacement in the scene
    std::vector<ShownAd> shown;
    std::vector<std::string> messages;
    friend void PrintTo(const InterstitialCase& c, std::ostream* out) { *out << c.name; }
};

class AddsInterstitialTest : public AddsTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(AddsInterstitialTest, NetworkAFirstThenNetworkBsPlacementElseOneLine) {
    const InterstitialCase& c = GetParam();
    c.setUp(settings);
    start(std::string(unitIds) + R"(, "interstitialPlacement": ")" + c.placement + "\"");
    // Drops what starting logged, such as the banner line, so the comparison below covers only the
    // lines of this one call.
    log.clear();
    ads().ShowInterstitial();
    EXPECT_EQ(fullScreen(), c.shown);
    EXPECT_EQ(log.messages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    AddsMediation, AddsInterstitialTest,
    ::testing::Values(InterstitialCase{"NetworkALoaded",
                                       [](AdSettings&) {},
                                       "Interstitial",
                                       {{'A', AdFormat::Interstitial, "unit-i"}},
                                       {"[ad network A] interstitial shown (unit unit-i)"}},
                      InterstitialCase{"NetworkBReady",
                                       [](AdSettings& s) { s.networkA.interstitial.fills = false; },
                                       "Interstitial",
                                       {{'B', AdFormat::Placement, "Interstitial"}},
                                       {"[ad network B] placement Interstitial shown"}},
                      InterstitialCase{"NetworkBUsesTheScenesPlacement",
                                       [](AdSettings& s) {
                                           s.networkA.interstitial.fills = false;
                                           // Replaces the placement list with a single unready
                                           // entry. "Pause" is not in it and is still expected to
                                           // show, so the simulator treats unlisted placements as
                                           // ready, and an ad under that name proves the scene's
                                           // field was used.
                                           s.networkB.placements = {{"Interstitial", false}};
                                       },
                                       "Pause",
                                       {{'B', AdFormat::Placement, "Pause"}},
                                       {"[ad network B] placement Pause shown"}},
                      InterstitialCase{"NeitherReady",
                                       [](AdSettings& s) {
                                           s.networkA.interstitial.fills = false;
                                           // The same unready entry now matches the scene's
                                           // placement, so both networks fail and the single log
                                           // line is expected.
                                           s.networkB.placements = {{"Interstitial", false}};
                                       },
                                       "Interstitial",
                                       {},
                                       {"No interstitials available"}},
                      InterstitialCase{"NetworkBNeverInitialised",
                                       [](AdSettings& s) {
                                           s.networkA.interstitial.fills = false;
                                           // The placement is left at its default here; the
                                           // missing initialisation alone must rule network B out.
                                           s.networkB.initializes = false;
                                       },
                                       "Interstitial",
                                       {},
                                       {"No interstitials available"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows three calls: the first takes network A's loaded ad and requests a new one, the second
// comes before that has loaded and falls to network B, and the third, a frame later, gets network
// A's replacement.
TEST_F(AddsTest, AShownInterstitialIsReplacedAtOnceWithoutAskingNetworkB) {
    start();
    // Read after start(), so checks made while starting do not count against the call.
    const int checks = b().readinessChecks();
    ads().ShowInterstitial();
    EXPECT_EQ(b().readinessChecks(), checks) << "network B is not asked";
    EXPECT_EQ(a().created(AdFormat::Interstitial), 2);
    EXPECT_EQ(a().loadsRequested(AdFormat::Interstitial), 2);
    ads().ShowInterstitial(); // the new one has not loaded yet
    frames(1);
    ads().ShowInterstitial();
    EXPECT_EQ(fullScreen(), (std::vector<ShownAd>{{'A', AdFormat::Interstitial, "unit-i"},
                                                  {'B', AdFormat::Placement, "Interstitial"},
                                                  {'A', AdFormat::Interstitial, "unit-i"}}));
}

TEST_F(AddsTest, WhileNetworkAIsStillLoadingTheInterstitialComesFromNetworkB) {
    // Longer than the two start frames, which cover only about 0.07 s, so network A is still
    // loading at the first call.
    settings.networkA.interstitial.loadDelay = 0.5f;
    start();
    Time::setTimeScale(0.f); // paused: the delay runs on unscaled time
    ads().ShowInterstitial();
    EXPECT_EQ(fullScreen(), (std::vector<ShownAd>{{'B', AdFormat::Placement, "Interstitial"}}));
    // Fifteen frames of 1/30 s add 0.5 s to the time already run in start(), which takes the load
    // past its delay.
    frames(15);
    ads().ShowInterstitial();
    EXPECT_EQ(fullScreen().back(), (ShownAd{'A', AdFormat::Interstitial, "unit-i"}));
}

struct RewardedCase {
    const char* name;
    std::function<void(AdSettings&)> setUp;
    std::vector<ShownAd> shown;
    friend void PrintTo(const RewardedCase& c, std::ostream* out) { *out << c.name; }
};

class AddsRewardedTest : public AddsTest, public ::testing::WithParamInterface<RewardedCase> {};

// Covers videos watched to the end as well as no video at all: neither may reload the scene or log
// anything but the networks' own lines.
TEST_P(AddsRewardedTest, NetworkAFirstThenNetworkBsDefaultPlacementAndNoRewardEither) {
    GetParam().setUp(settings);
    start();
    // Taken after start(), so the fixture's own loading is not counted.
    const uint64_t loads = world.scenes().scenesLoaded();
    log.clear();
    ads().ShowRewardedVideo();
    frames(3); // the notifications and results arrive
    EXPECT_EQ(fullScreen(), GetParam().shown);
    EXPECT_EQ(world.scenes().scenesLoaded(), loads) << "a finished video does not restart the scene";
    for (const auto& line : log.messages())
        EXPECT_THAT(line, ::testing::StartsWith("[ad network"));
}

INSTANTIATE_TEST_SUITE_P(
    AddsMediation, AddsRewardedTest,
    ::testing::Values(
        RewardedCase{"NetworkALoaded", [](AdSettings&) {}, {{'A', AdFormat::RewardedVideo, "unit-r"}}},
        RewardedCase{"NetworkBReady",
                     [](AdSettings& s) { s.networkA.rewardedVideo.fills = false; },
                     {{'B', AdFormat::DefaultPlacement, ""}}},
        RewardedCase{"NetworkBVideoPlacementNotReady",
                     [](AdSettings& s) {
                         s.networkA.rewardedVideo.fills = false;
                         // Marking this named placement unready is enough to hold the video back,
                         // although the ready case above is recorded as the default placement.
                         s.networkB.placements = {{"RewardedVideo", false}};
                     },
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Like the interstitial, a used video is followed by a new object with its own load request, so
// the counters go from 1 to 2 within the call.
TEST_F(AddsTest, AShownRewardedVideoIsReplacedAtOnce) {
    start();
    ads().ShowRewardedVideo();
    EXPECT_EQ(a().created(AdFormat::RewardedVideo), 2);
    EXPECT_EQ(a().loadsRequested(AdFormat::RewardedVideo), 2);
}

// Two scenes in a build list; the level (index 1) holds the advertisement object.
class AddsSceneTest : public AddsTest {
protected:
    // The two scenes carry different banner units, so the banner on screen reveals which scene's
    // object made it. The marker objects let a test tell old scene objects from new ones.
    void SetUp() override {
        dir.write("scenes/build.json", R"({"scenes": [{"name": "Menu", "file": "menu.json"},
                                                       {"name": "Level", "file": "level.json"}]})");
        dir.write("scenes/menu.json", R"({"objects": [{"name": "Menu"},
            {"name": "MenuAds", "components": [{"type": "adds", "adUnitIdBanner": "menu-banner"}]}]})");
        dir.write("scenes/level.json", R"({"objects": [{"name": "Marker"},
            {"name": "LevelAds", "components": [{"type": "adds", "adUnitIdBanner": "level-banner"}]}]})");
        world.scenes().setDataRoot(dir.path());
    }
    // Plays the part of start() for scenes from the build list: settings first, then the load,
    // then two frames for both networks to get going.
    void load(int index) {
        networks().configure(settings);
        world.scenes().loadNow(index);
        frames(2);
    }
};

class AddsUnfinishedVideoTest : public AddsSceneTest, public ::testing::WithParamInterface<ShowResult> {};

TEST_P(AddsUnfinishedVideoTest, IsLoggedAndRestartsTheCurrentScene) {
    // Network A has to come up empty, since the result under test is network B's.
    settings.networkA.rewardedVideo.fills = false;
    settings.networkB.videoResult = GetParam();
    load(1);
    // Held across the restart: the reference turns none when its object is destroyed, while a
    // search by name finds the new copy.
    const Ref<GameObject> marker = world.find("Marker");
    const uint64_t loads = world.scenes().scenesLoaded();
    log.clear();
    ads().ShowRewardedVideo();
    frames(2); // the result, then the load at the end of that frame
    EXPECT_EQ(log.messages().back(),
              std::string("No award given. Result was :: ") + showResultName(GetParam()));
    EXPECT_EQ(world.scenes().scenesLoaded(), loads + 1);
    EXPECT_EQ(world.scenes().activeSceneIndex(), 1);
    EXPECT_TRUE(marker.isNone()) << "the scene's objects are new";
    EXPECT_NE(world.find("Marker"), nullptr);
    EXPECT_EQ(a().created(AdFormat::Banner), 1) << "the restarted scene's copy makes no banner";
}

INSTANTIATE_TEST_SUITE_P(AddsResults, AddsUnfinishedVideoTest,
                         ::testing::Values(ShowResult::Failed, ShowResult::Skipped),
                         [](const auto& info) { return std::string(showResultName(info.param)); });

// Moves from the menu to the level, each with its own advertisement object. The menu's object
// survives the change and stays the instance, and the level's copy must go without creating a
// banner or requesting an interstitial.
TEST_F(AddsSceneTest, ASecondAdvertisementObjectRemovesItselfAndNoSecondBannerIsMade) {
    load(0);
    const Ref<adds> first = adds::instance;
    world.scenes().loadScene(1);
    frames(3);
    EXPECT_EQ(adds::instance, first);
    EXPECT_EQ(world.findObjectsOfType<adds>().size(), 1u);
    EXPECT_EQ(world.find("LevelAds"), nullptr);
    EXPECT_NE(world.find("MenuAds"), nullptr) << "the first one came along";
    EXPECT_EQ(a().created(AdFormat::Banner), 1);
    EXPECT_THAT(networks().shown(), ElementsAre(ShownAd{'A', AdFormat::Banner, "menu-banner"}));
    EXPECT_EQ(a().loadsRequested(AdFormat::Interstitial), 1);
}

// A skipped video normally logs a line and restarts the scene; with its object destroyed before
// the result arrives, neither may happen.
TEST_F(AddsSceneTest, AResultThatArrivesAfterTheObjectIsGoneIsDropped) {
    settings.networkA.rewardedVideo.fills = false;
    settings.networkB.videoResult = ShowResult::Skipped;
    load(1);
    const uint64_t loads = world.scenes().scenesLoaded();
    // Asked during the next frame, whose end removes the object: the result comes a frame later.
    ads().invoke("ShowRewardedVideo", 0.f);
    world.destroy(ads().gameObject());
    frames(3);
    // Confirms the video really was shown, without which the two checks below would pass for the
    // wrong reason.
    EXPECT_EQ(fullScreen(), (std::vector<ShownAd>{{'B', AdFormat::DefaultPlacement, ""}}));
    EXPECT_EQ(world.scenes().scenesLoaded(), loads);
    EXPECT_FALSE(log.contains("No award given. Result was :: Skipped"));
}

class AddsVideoPlacementTest : public AddsTest, public ::testing::WithParamInterface<bool> {};

// Here the video is requested by its placement name, and an unready one is replaced by network A's
// interstitial instead of being dropped.
TEST_P(AddsVideoPlacementTest, IsShownByNameElseAnInterstitial) {
    const bool ready = GetParam();
    settings.networkB.placements = {{"RewardedVideo", ready}};
    start();
    ads().ShowVideoPlacement();
    EXPECT_EQ(fullScreen(), (std::vector<ShownAd>{ready ? ShownAd{'B', AdFormat::Placement, "RewardedVideo"}
                                                        : ShownAd{'A', AdFormat::Interstitial, "unit-i"}}));
}

INSTANTIATE_TEST_SUITE_P(AddsReadiness, AddsVideoPlacementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ready" : "NotReady"; });

// Loads the scene without start(), whose two frames would skip the moment after the first one,
// when network B is not yet initialised.
TEST_F(AddsTest, VideoAdsAreAvailableOnceNetworkBHasItsDefaultPlacementReady) {
    networks().configure(settings);
    loadSceneText(world, R"({"objects": [{"components": [{"type": "adds"}]}]})", dir);
    frames(1);
    EXPECT_FALSE(ads().VideoAdsAvailable()) << "network B is still initialising";
    frames(1);
    EXPECT_TRUE(ads().VideoAdsAvailable());
}

TEST_F(AddsTest, NoVideoAdsAreAvailableWithoutTheDefaultPlacement) {
    // Only the default placement is withheld; network B still initialises, so this flag alone
    // decides the answer.
    settings.networkB.defaultPlacementReady = false;
    start();
    EXPECT_FALSE(ads().VideoAdsAvailable());
}

TEST_F(AddsTest, ClosingRestoresTheTimeScale) {
    start();
    // Stands for a game paused while an ad is open; onClose must bring the scale back to exactly
    // 1.
    Time::setTimeScale(0.f);
    ads().onClose();
    EXPECT_EQ(Time::timeScale(), 1.f);
}

} // namespace
