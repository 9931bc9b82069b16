/*
 * Drives the advertisement overlay without a window: ads are loaded through the world's
 * AdNetworks, and taps, Esc and passing time are fed to the overlay by direct calls. Each test
 * follows the same order: load, one world tick, show(), then overlay.update() before asking what
 * the overlay shows. Return values of tap() and back() tell whether the input was swallowed or
 * goes on to the game. The geometry is checked through the overlay's own rectangle functions and
 * the phone shapes of ScreenLayout.
 */
#include "app/window/AdOverlay.h"

#include "platform/adnet/AdNetworks.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/core/World.h"
#include "platform/ui/Font.h"
#include "support/SceneFixture.h"
#include "support/ScreenLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The overlay is built from the world, so `world` must stay declared before it: members are
// constructed in order and destroyed in reverse.
class AdOverlayTest : public ::testing::Test {
protected:
    // A 20:9 phone with 110 pixels kept on the right and 40 at the bottom, the same as that entry
    // of phoneShapes(). The networks are configured before a test asks them for an ad.
    void SetUp() override {
        world.system<UiSystem>().setScreenSize({2400, 1080});
        world.system<UiSystem>().setSafeInsets({0, 0, 110, 40});
        world.system<AdNetworks>().configure(AdSettings{});
    }
    // The tick between load() and show() lets the load complete. A failed ASSERT leaves only this
    // helper, not the calling test, which then fails at its own covers() check.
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
    // Ten seconds pass at once to show that an interstitial does not close by itself.
    overlay.update(10.f);
    ASSERT_TRUE(overlay.covers());
    const glm::vec2 screen{2400, 1080};
    const ScreenRect close = app::AdOverlay::closeRect(screen, world.system<UiSystem>().safeInsets());
    // The middle of the screen lies away from the close control, so the tap is taken but closes
    // nothing.
    EXPECT_TRUE(overlay.tap(screen * 0.5f)) << "a tap elsewhere is swallowed";
    EXPECT_TRUE(overlay.covers());
    EXPECT_TRUE(overlay.tap(close.centre));
    EXPECT_FALSE(overlay.covers());
    EXPECT_FALSE(overlay.tap(close.centre)) << "closed, taps reach the game again";

    // The close control is a finger's size inside the phone's safe corner.
    const testing_support::ScreenShape phone{"20:9", screen, {0, 0, 110, 40}};
    // This screen has about 17.27 pixels per mm, so 7 mm asks for a control at least 120.9 pixels
    // wide. Its right edge may reach 2400 - 110 = 2290.
    EXPECT_GE(close.halfSize.x * 2.f, 7.f * testing_support::pixelsPerMillimetre(phone));
    EXPECT_LE(close.centre.x + close.halfSize.x, screen.x - 110.f);
    EXPECT_GE(close.centre.y - close.halfSize.y, 0.f);

    // A second ad on the same overlay also shows that closing the first left it usable.
    showInterstitial();
    overlay.update(0.f);
    EXPECT_TRUE(overlay.back()) << "Esc closes it too";
    EXPECT_FALSE(overlay.covers());
}

// Follows a video through its two states: while it plays, taps and Esc are swallowed without
// closing it; once played it still covers the screen until the close control is tapped.
TEST_F(AdOverlayTest, ARewardedVideoCountsDownAndThenShowsItsCloseControl) {
    auto video = world.system<AdNetworks>().networkA().createRewardedVideo("unit/v");
    video->load(AdRequest{});
    world.tick(1.f / 30.f);
    video->show();
    overlay.update(0.f);
    ASSERT_TRUE(overlay.covers());
    const glm::vec2 screen = world.system<UiSystem>().screenSize();
    // closeRect() needs only the screen and the insets, so the place is known before the control
    // appears.
    const ScreenRect close = app::AdOverlay::closeRect(screen, world.system<UiSystem>().safeInsets());
    EXPECT_FALSE(overlay.closable());
    EXPECT_TRUE(overlay.back()) << "Esc is swallowed while it plays";
    EXPECT_TRUE(overlay.tap(close.centre)) << "a tap where the close control will be is swallowed";
    // Stops half a second short of the end. The next update of one second passes it by half a
    // second, so neither check sits on the boundary.
    overlay.update(app::AdOverlay::videoSeconds - 0.5f);
    EXPECT_TRUE(overlay.covers());
    EXPECT_FALSE(overlay.closable());
    overlay.update(1.f);
    ASSERT_TRUE(overlay.covers()) << "played to its end, it waits for the player";
    EXPECT_TRUE(overlay.closable());
    EXPECT_EQ(overlay.captions(screen).back().line, "Reward earned");
    EXPECT_TRUE(overlay.tap(close.centre));
    EXPECT_FALSE(overlay.covers());
}

// At every phone shape each caption of a full-screen advertisement stays inside its card and
// readable, with the shipped units' names, while a video plays and once it has played.
TEST_F(AdOverlayTest, EveryCaptionFitsItsCardAtEveryShape) {
    // The widths below are measured with the shared font, so the file is chosen before any caption
    // is checked.
    Font::useFile(testing_support::sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    const auto expectFits = [&](const char* moment) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(overlay.covers());
        // captions() takes the screen size as an argument, so one open ad is checked at every
        // shape without resizing the world's screen.
        for (const testing_support::ScreenShape& shape : testing_support::phoneShapes()) {
            SCOPED_TRACE(shape.name);
            const ScreenRect card = app::AdOverlay::cardRect(shape.pixels);
            // At 1440 x 1080 the diagonal is 1800 pixels over 6 inches, 300 per inch, so 12 pt is
            // 50 pixels.
            const float twelvePoints = 12.f / 72.f * 25.4f * testing_support::pixelsPerMillimetre(shape);
            const std::vector<app::AdOverlay::Caption> lines = overlay.captions(shape.pixels);
            // Keeps the loop below from passing on an empty list.
            ASSERT_GE(lines.size(), 2u);
            for (const app::AdOverlay::Caption& caption : lines) {
                // A caption is placed by its centre, so its offset from the card's centre plus
                // half its own width must fit in the card's half width. The height is tested
                // likewise.
                const float half = Font::shared().width(caption.line, caption.pixelHeight) * 0.5f;
                EXPECT_LE(std::abs(caption.centre.x - card.centre.x) + half, card.halfSize.x) << caption.line;
                EXPECT_LE(std::abs(caption.centre.y - card.centre.y) + caption.pixelHeight * 0.5f,
                          card.halfSize.y)
                    << caption.line;
                EXPECT_GE(caption.pixelHeight, twelvePoints) << caption.line;
            }
        }
    };
    auto interstitial =
        world.system<AdNetworks>().networkA().createInterstitial("network-a/interstitial/formshift");
    interstitial->load(AdRequest{});
    auto video = world.system<AdNetworks>().networkA().createRewardedVideo("network-a/rewarded/formshift");
    video->load(AdRequest{});
    world.tick(1.f / 30.f);
    interstitial->show();
    overlay.update(0.f);
    expectFits("interstitial");
    // Closes the interstitial so that the video is the ad whose captions are checked next.
    overlay.back();
    video->show();
    overlay.update(0.f);
    expectFits("video playing");
    overlay.update(app::AdOverlay::videoSeconds);
    expectFits("video played");
}

// The expected inset is the banner's full height alone: the phone's own 40 pixels are not added to
// it. A banner also leaves covers() false, since the game goes on above it.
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
