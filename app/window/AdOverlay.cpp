/*
 * Turns the networks' list of shown ads into at most one banner and one full-screen advertisement,
 * and draws them. update() reads the list on from where it last stopped, and a later ad replaces
 * an earlier one of its kind. closable() decides for tap(), back() and draw() alike whether the
 * full-screen one can go. Drawing and hit testing share the same rectangle functions, so they
 * agree at any screen size.
 */
#include "AdOverlay.h"

#include "InterfaceRenderer.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// On a 6-inch phone of any shape 1/10 of the short side is over 6 mm: a finger's size with room.
constexpr float closeShare = 0.13f;
constexpr float bannerShare = 0.1f;

// The card's width that captions may take: a margin on each side.
constexpr float captionShare = 0.9f;
constexpr float lineSpacing = 1.2f;

std::string networkName(const engine::ShownAd& ad) {
    return std::string("Network ") + ad.network;
}

// `wanted`, or smaller where the line at that size would be wider than `width`.
float fitted(std::string_view line, float wanted, float width) {
    // Takes a line's width to grow in proportion to its size: 500 wide at size 50, with 400
    // allowed, gives 40.
    const float wide = engine::Font::shared().width(line, wanted);
    return wide > width && wide > 0.f ? wanted * width / wide : wanted;
}

} // namespace

engine::ScreenRect AdOverlay::closeRect(glm::vec2 screen, const engine::ScreenInsets& safe) {
    // On a 720 x 1280 screen half is 46.8 and the centre lies 60.84 in from the safe edges, which
    // leaves a gap of about 14 pixels.
    const float half = std::min(screen.x, screen.y) * closeShare * 0.5f;
    return {{screen.x - safe.right - half * 1.3f, safe.top + half * 1.3f}, glm::vec2(half)};
}

engine::ScreenRect AdOverlay::cardRect(glm::vec2 screen) {
    return {screen * 0.5f, {screen.x * 0.3f, screen.y * 0.25f}};
}

// False when nothing covers the screen; an interstitial can be closed at once, a video only when
// its countdown reaches zero.
bool AdOverlay::closable() const {
    return full_ && (full_->ad.format != engine::AdFormat::RewardedVideo || full_->secondsLeft <= 0.f);
}

std::vector<AdOverlay::Caption> AdOverlay::captions(glm::vec2 screen) const {
    std::vector<Caption> lines;
    if (!full_) return lines;
    const bool video = full_->ad.format == engine::AdFormat::RewardedVideo;
    std::vector<std::pair<std::string, float>> paragraphs{{video ? "Rewarded video" : "Advertisement", 64.f},
                                                          {networkName(full_->ad), 52.f}};
    // Spaced slashes let a long unit name wrap between its parts.
    std::string unit = full_->ad.name;
    // Each slash grows to three characters, so the search resumes three further on; one step on it
    // would find the same slash again and never end.
    for (size_t at = unit.find('/'); at != std::string::npos; at = unit.find('/', at + 3))
        unit.replace(at, 1, " / ");
    if (!unit.empty()) paragraphs.emplace_back(unit, 52.f);
    if (video)
        paragraphs.emplace_back(
            closable()
                ? std::string("Reward earned")
                : "Reward in " + std::to_string(static_cast<int>(std::ceil(full_->secondsLeft))) + " s",
            56.f);
    // Caption sizes are meant for a short side of 720 pixels: on one of 1080, size 64 becomes 96.
    const float scale = std::min(screen.x, screen.y) / 720.f;
    const float width = cardRect(screen).halfSize.x * 2.f * captionShare;
    float height = 0.f;
    for (const auto& [text, wanted] : paragraphs)
        for (std::string& line : engine::Font::shared().wrap(text, width, wanted * scale)) {
            // A line still too wide after wrapping is shrunk, and its share of the block's height
            // shrinks with it. The size is measured before the text is moved away.
            const float size = fitted(line, wanted * scale, width);
            lines.push_back({std::move(line), {screen.x * 0.5f, height + size * lineSpacing * 0.5f}, size});
            height += size * lineSpacing;
        }
    // The block of lines is centred on the card.
    const float top = screen.y * 0.5f - height * 0.5f;
    for (Caption& caption : lines)
        caption.centre.y += top;
    return lines;
}

engine::ScreenRect AdOverlay::bannerRect(glm::vec2 screen) {
    // On 720 x 1280 half is 36, so the strip covers the lowest 72 pixels.
    const float half = std::min(screen.x, screen.y) * bannerShare * 0.5f;
    return {{screen.x * 0.5f, screen.y - half}, {screen.x * 0.5f, half}};
}

engine::ScreenInsets AdOverlay::insetsWithBanner(engine::ScreenInsets phone, glm::vec2 screen) const {
    // The strip lies on the screen's edge, over the phone's own inset, so the larger of the two
    // counts and not their sum: 34 and 72 give 72.
    if (banner_) phone.bottom = std::max(phone.bottom, 2.f * bannerRect(screen).halfSize.y);
    return phone;
}

void AdOverlay::update(float seconds) {
    // A banner belongs to the scene that asked for it.
    const int scene = world_.scenes().activeSceneIndex();
    // Done before the new ads are read, so a banner taken in during this same call stays.
    if (scene != scene_) {
        scene_ = scene;
        banner_.reset();
    }
    const std::vector<engine::ShownAd>& shown = world_.system<engine::AdNetworks>().shown();
    // seen_ keeps its place between calls so that each entry is taken in once, which relies on the
    // list only growing at its end.
    for (; seen_ < shown.size(); ++seen_) {
        const engine::ShownAd& ad = shown[seen_];
        if (ad.format == engine::AdFormat::Banner) {
            banner_ = ad;
            continue;
        }
        const bool video = ad.format == engine::AdFormat::RewardedVideo;
        full_ = FullScreen{ad, video ? videoSeconds : 0.f};
    }
    // A video played to its end waits for the player to close it.
    if (full_ && full_->ad.format == engine::AdFormat::RewardedVideo)
        full_->secondsLeft = std::max(full_->secondsLeft - seconds, 0.f);
}

bool AdOverlay::tap(glm::vec2 pixels) {
    if (!full_) return false;
    const glm::vec2 screen = world_.system<engine::UiSystem>().screenSize();
    const engine::ScreenInsets safe = world_.system<engine::UiSystem>().safeInsets();
    if (closable() && closeRect(screen, safe).contains(pixels)) {
        engine::Log::message("[ad] closed by the player");
        full_.reset();
    }
    // A tap beside the close control, or during a running video, is taken too and so doesn't reach
    // the game.
    return true;
}

bool AdOverlay::back() {
    // A running video takes the key without closing; with nothing up the result is false and the
    // key is left to the caller.
    if (!closable()) return covers();
    full_.reset();
    return true;
}

void AdOverlay::draw(InterfaceRenderer& painter) {
    const engine::UiSystem& ui = world_.system<engine::UiSystem>();
    const glm::vec2 screen = ui.screenSize();
    painter.begin(screen);
    const float white[4] = {1.f, 1.f, 1.f, 1.f}, grey[4] = {0.75f, 0.78f, 0.82f, 1.f};
    // A banner under a full-screen advertisement is skipped but kept, and is drawn again once that
    // one closes.
    if (banner_ && !full_) {
        const engine::ScreenRect strip = bannerRect(screen);
        const float back[4] = {0.96f, 0.96f, 0.9f, 1.f}, ink[4] = {0.15f, 0.15f, 0.2f, 1.f};
        painter.fill(strip, back);
        const std::string line = "Ad · " + networkName(*banner_) + " · " + banner_->name;
        painter.text(line, strip.centre, fitted(line, strip.halfSize.y, screen.x * captionShare), ink);
    }
    if (!full_) return;
    const float shade[4] = {0.07f, 0.08f, 0.12f, 1.f};
    // Rectangles are a centre and half sizes, so this one fills the screen, and its full alpha
    // hides what was drawn before.
    painter.fill({screen * 0.5f, screen * 0.5f}, shade);
    const float card[4] = {0.2f, 0.45f, 0.75f, 1.f};
    painter.fill(cardRect(screen), card, InterfaceRenderer::Shape::Rounded);
    const std::vector<Caption> lines = captions(screen);
    for (size_t i = 0; i < lines.size(); ++i)
        painter.text(lines[i].line, lines[i].centre, lines[i].pixelHeight, i == 0 ? white : grey);
    if (!closable()) return;
    const engine::ScreenRect close = closeRect(screen, ui.safeInsets());
    const float button[4] = {0.9f, 0.9f, 0.92f, 1.f}, cross[4] = {0.1f, 0.1f, 0.12f, 1.f};
    painter.fill(close, button, InterfaceRenderer::Shape::Disc);
    painter.text("X", close.centre, close.halfSize.y * 1.1f, cross);
}

} // namespace app
