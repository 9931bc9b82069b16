#include "app/window/AdOverlay.h"

#include "platform/adnet/AdNetworks.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/core/World.h"
#include "support/ScreenLayout.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.system<UiSystem>().setScreenSize({2400, 1080});
        world.system<UiSystem>().setSafeInsets({0, 0, 110, 40});
        world.system<AdNetworks>().configure(AdSettings{});
    }
    void showInterstitial() {
        auto ad = world.system<AdNetworks>().networkA().createInterstitial("unit/i");
        ad->load(AdRequest{});
        world.tick(1.f / 30.f);
        ASSERT_TRUE(ad->isLoaded());
        ad->show();
    }
    World world;
    app::AdOverlay overlay{world};
};

TEST_F(AdOverlayTest, AnInterstitialStaysUntilItsCloseControlIsTapped) {
    showInterstitial();
    overlay.update(10.f);
    ASSERT_TRUE(overlay.covers());
    const glm::vec2 screen{2400, 1080};
    const ScreenRect close = app::AdOverlay::closeRect(screen, world.system<UiSystem>().safeInsets());
    EXPECT_TRUE(overlay.tap(screen * 0.5f)) << "a tap elsewhere is swallowed";
    EXPECT_TRUE(overlay.covers());
    EXPECT_TRUE(overlay.tap(close.centre));
    EXPECT_FALSE(overlay.covers());
    EXPECT_FALSE(overlay.tap(close.centre)) << "closed, taps reach the game again";

    // The close control is a finger's size inside the phone's safe corner.
    const testing_support::ScreenShape phone{"20:9", screen, {0, 0, 110, 40}};
    EXPECT_GE(close.halfSize.x * 2.f, 7.f * testing_support::pixelsPerMillimetre(phone));
    EXPECT_LE(close.centre.x + close.halfSize.x, screen.x - 110.f);
    EXPECT_GE(close.centre.y - close.halfSize.y, 0.f);

    showInterstitial();
    overlay.update(0.f);
    EXPECT_TRUE(overlay.back()) << "Esc closes it too";
    EXPECT_FALSE(overlay.covers());
}

TEST_F(AdOverlayTest, ARewardedVideoCountsDownAndClosesItself) {
    auto video = world.system<AdNetworks>().networkA().createRewardedVideo("unit/v");
    video->load(AdRequest{});
    world.tick(1.f / 30.f);
    video->show();
    overlay.update(0.f);
    ASSERT_TRUE(overlay.covers());
    EXPECT_TRUE(overlay.back()) << "Esc is swallowed while it plays";
    overlay.update(app::AdOverlay::videoSeconds - 0.5f);
    EXPECT_TRUE(overlay.covers());
    overlay.update(1.f);
    EXPECT_FALSE(overlay.covers());
}

TEST_F(AdOverlayTest, TheBannerTakesTheBottomOfTheSafeArea) {
    const ScreenInsets phone{0, 0, 110, 40};
    EXPECT_EQ(overlay.insetsWithBanner(phone, {2400, 1080}).bottom, 40.f);
    auto banner = world.system<AdNetworks>().networkA().createBanner("unit/b", BannerSize::SmartBanner,
                                                                     AdPosition::Bottom);
    banner->load(AdRequest{});
    world.tick(1.f / 30.f);
    banner->show();
    overlay.update(0.f);
    EXPECT_TRUE(overlay.bannerShown());
    EXPECT_FALSE(overlay.covers());
    EXPECT_FLOAT_EQ(overlay.insetsWithBanner(phone, {2400, 1080}).bottom,
                    app::AdOverlay::bannerRect({2400, 1080}).halfSize.y * 2.f);
}

} // namespace
