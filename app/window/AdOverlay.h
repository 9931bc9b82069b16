#pragma once

#include "platform/adnet/ShownAd.h"
#include "platform/ui/UiSystem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace app {

class InterfaceRenderer;

// What the simulated ad networks put on the screen, drawn so that the player sees it: a banner
// strip along the bottom (the interface's safe area gives way to it), and full-screen
// advertisements over everything. An interstitial stays until the player closes it with its
// close control (or Esc); a rewarded video counts its seconds down and then shows the same close
// control. While a full-screen advertisement is up, taps and keys reach only it.
class AdOverlay {
public:
    static constexpr float videoSeconds = 5.f;

    explicit AdOverlay(engine::World& world) : world_(world) {}

    // Takes in what the networks showed since the last call; `seconds` of real time passed.
    void update(float seconds);
    void draw(InterfaceRenderer& painter);

    bool covers() const { return full_.has_value(); }
    // Whether the full-screen advertisement up may be closed now (its close control shows).
    bool closable() const;
    // A tap while covering: on the close control it closes the advertisement. Returns whether
    // the overlay took the tap.
    bool tap(glm::vec2 pixels);
    // Esc or Back: closes what may be closed.
    bool back();

    // The close control's rectangle: a finger's size in the top-right corner of the safe area.
    static engine::ScreenRect closeRect(glm::vec2 screen, const engine::ScreenInsets& safe);
    // The card in the middle of a full-screen advertisement that holds its captions.
    static engine::ScreenRect cardRect(glm::vec2 screen);
    // A line of a full-screen advertisement, sized to fit its card's width.
    struct Caption {
        std::string line;
        glm::vec2 centre{0.f};
        float pixelHeight = 0.f;
    };
    std::vector<Caption> captions(glm::vec2 screen) const;
    // The banner strip: the screen's width along the bottom edge.
    static engine::ScreenRect bannerRect(glm::vec2 screen);
    bool bannerShown() const { return banner_.has_value(); }
    // The interface's safe area with the banner's strip kept clear.
    engine::ScreenInsets insetsWithBanner(engine::ScreenInsets phone, glm::vec2 screen) const;

private:
    struct FullScreen {
        engine::ShownAd ad;
        float secondsLeft = 0.f; // videos
    };
    engine::World& world_;
    size_t seen_ = 0;
    int scene_ = -2;
    std::optional<engine::ShownAd> banner_;
    std::optional<FullScreen> full_;
};

} // namespace app
