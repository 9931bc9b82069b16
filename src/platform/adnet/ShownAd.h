#pragma once

#include <ostream>
#include <string>

namespace engine {

enum class AdFormat { Banner, Interstitial, RewardedVideo, Placement, DefaultPlacement };

// One advertisement that reached the screen, as the simulated networks record it for tests.
// "A banner", "B placement", ...: which network and what kind of advertisement, for the trace.
inline std::string adLabel(char network, AdFormat format) {
    static constexpr const char* names[] = {"banner", "interstitial", "rewarded video", "placement",
                                            "default placement"};
    return std::string(1, network) + " " + names[static_cast<int>(format)];
}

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
