/*
 * Keeps at most one banner and one full-screen advertisement, and draws them over the game. update
 * reads the networks' list of shown ads from where it last stopped, replaces what is held and runs
 * the video countdown. tap and back tell the caller whether the input was taken, so that it does
 * not reach the game below. Sizes follow the screen's short side, so they hold in portrait and
 * landscape.
 */
#include "AdOverlay.h"

#include "InterfaceRenderer.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// On a 6-inch phone of any shape 1/10 of the short side is over 6 mm: a finger's size with room.
constexpr float closeShare = 0.13f;
constexpr float bannerShare = 0.1f;

std::string networkName(const engine::ShownAd& ad) {
    return std::string("Network ") + ad.network;
}

} // namespace

// On a 720 by 1280 screen half is 46.8, and the centre lies 1.3 times that, 60.84, in from the
// safe area's top and right edges. The extra 0.3 leaves a gap of about 14 pixels.
engine::ScreenRect AdOverlay::closeRect(glm::vec2 screen, const engine::ScreenInsets& safe) {
    const float half = std::min(screen.x, screen.y) * closeShare * 0.5f;
    return {{screen.x - safe.right - half * 1.3f, safe.top + half * 1.3f}, glm::vec2(half)};
}

// Centre and half size: on a 720 by 1280 screen the half height is 36, giving a strip 72 pixels
// high centred at y 1244.
engine::ScreenRect AdOverlay::bannerRect(glm::vec2 screen) {
    const float half = std::min(screen.x, screen.y) * bannerShare * 0.5f;
    return {{screen.x * 0.5f, screen.y - half}, {screen.x * 0.5f, half}};
}

engine::ScreenInsets AdOverlay::insetsWithBanner(engine::ScreenInsets phone, glm::vec2 screen) const {
    // The strip starts at the screen's own edge and so overlaps the phone's inset, hence the
    // larger of the two and not their sum. With a strip of 72, an inset of 34 becomes 72 and one
    // of 100 stays.
    if (banner_) phone.bottom = std::max(phone.bottom, 2.f * bannerRect(screen).halfSize.y);
    return phone;
}

void AdOverlay::update(float seconds) {
    // A banner belongs to the scene that asked for it.
    const int scene = world_.scenes().activeSceneIndex();
    // Done before the new ads are read, so a banner the new scene has already asked for survives.
    // A full-screen advertisement is kept across the change.
    if (scene != scene_) {
        scene_ = scene;
        banner_.reset();
    }
    const std::vector<engine::ShownAd>& shown = world_.system<engine::AdNetworks>().shown();
    // seen_ is an index into the list, which relies on the list only growing at its end.
    for (; seen_ < shown.size(); ++seen_) {
        const engine::ShownAd& ad = shown[seen_];
        if (ad.format == engine::AdFormat::Banner) {
            banner_ = ad;
            continue;
        }
        const bool video = ad.format == engine::AdFormat::RewardedVideo;
        // Replaces one that is still up, so of several taken in together the last one stays.
        full_ = FullScreen{ad, video ? videoSeconds : 0.f};
    }
    if (full_ && full_->ad.format == engine::AdFormat::RewardedVideo) {
        // A video taken in by this same call is charged too: after a first step of 0.5 it has 4.5
        // seconds left.
        full_->secondsLeft -= seconds;
        if (full_->secondsLeft <= 0.f) full_.reset();
    }
}

bool AdOverlay::tap(glm::vec2 pixels) {
    if (!full_) return false;
    const glm::vec2 screen = world_.system<engine::UiSystem>().screenSize();
    const engine::ScreenInsets safe = world_.system<engine::UiSystem>().safeInsets();
    if (full_->ad.format != engine::AdFormat::RewardedVideo && closeRect(screen, safe).contains(pixels)) {
        engine::Log::message("[ad] closed by the player");
        full_.reset();
    }
    // Taken even when it missed the close control or a video is playing.
    return true;
}

bool AdOverlay::back() {
    // Returns true for a video, which swallows the key without closing, and false when nothing is
    // up.
    if (!full_ || full_->ad.format == engine::AdFormat::RewardedVideo) return covers();
    full_.reset();
    return true;
}

void AdOverlay::draw(InterfaceRenderer& painter) {
    const engine::UiSystem& ui = world_.system<engine::UiSystem>();
    const glm::vec2 screen = ui.screenSize();
    // Text sizes and offsets are written for a short side of 720 pixels; at 1440 the unit is 2 and
    // they double.
    const float unit = std::min(screen.x, screen.y) / 720.f;
    painter.begin(screen);
    const float white[4] = {1.f, 1.f, 1.f, 1.f}, grey[4] = {0.75f, 0.78f, 0.82f, 1.f};
    // A full-screen advertisement hides the banner but does not drop it, so it shows again
    // afterwards.
    if (banner_ && !full_) {
        const engine::ScreenRect strip = bannerRect(screen);
        const float back[4] = {0.96f, 0.96f, 0.9f, 1.f}, ink[4] = {0.15f, 0.15f, 0.2f, 1.f};
        painter.fill(strip, back);
        const std::string line = "Ad · " + networkName(*banner_) + " · " + banner_->name;
        painter.text(line, strip.centre, strip.halfSize.y, ink);
    }
    if (!full_) return;
    const float shade[4] = {0.07f, 0.08f, 0.12f, 1.f};
    painter.fill({screen * 0.5f, screen * 0.5f}, shade);
    const float card[4] = {0.2f, 0.45f, 0.75f, 1.f};
    painter.fill({screen * 0.5f, {screen.x * 0.3f, screen.y * 0.25f}}, card,
                 InterfaceRenderer::Shape::Rounded);
    const bool video = full_->ad.format == engine::AdFormat::RewardedVideo;
    painter.text(video ? "Rewarded video" : "Advertisement", screen * 0.5f - glm::vec2(0.f, 60.f * unit),
                 64.f * unit, white);
    painter.text(networkName(full_->ad) + (full_->ad.name.empty() ? "" : " · " + full_->ad.name),
                 screen * 0.5f + glm::vec2(0.f, 30.f * unit), 52.f * unit, grey);
    if (video) {
        // Rounded up, so 4.2 seconds left reads as 5 and the count does not show 0 while time
        // remains.
        const int left = static_cast<int>(std::ceil(full_->secondsLeft));
        painter.text("Reward in " + std::to_string(left) + " s", screen * 0.5f + glm::vec2(0.f, 110.f * unit),
                     56.f * unit, white);
        return;
    }
    // The same rectangle that tap tests, so the disc drawn and the area that reacts stay together.
    const engine::ScreenRect close = closeRect(screen, ui.safeInsets());
    const float button[4] = {0.9f, 0.9f, 0.92f, 1.f}, cross[4] = {0.1f, 0.1f, 0.12f, 1.f};
    painter.fill(close, button, InterfaceRenderer::Shape::Disc);
    painter.text("X", close.centre, close.halfSize.y * 1.1f, cross);
}

} // namespace app
