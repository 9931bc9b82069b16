#pragma once

#include <ostream>
#include <string>

namespace engine {

enum class AdFormat { Banner, Interstitial, RewardedVideo, Placement, DefaultPlacement };

// One advertisement that reached the screen, as the simulated networks record it for tests.
struct ShownAd {
    char network = 'A'; // 'A' or 'B'
    AdFormat format = AdFormat::Banner;
    std::string name; // network A: the ad unit id; network B: the placement (empty for the default)

    friend bool operator==(const ShownAd&, const ShownAd&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ShownAd& shown) {
        return out << "network " << shown.network << " format " << static_cast<int>(shown.format) << " \""
                   << shown.name << "\"";
    }
};

} // namespace engine
