#pragma once

#include "platform/adnet/AdNetworkB.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// How the simulated ad networks behave. Read from a JSON file:
//   {"networkA": {"banner": {"fills": true, "loadDelay": 0}, "interstitial": {...}, "rewardedVideo": {...}},
//    "networkB": {"initializes": true, "gameId": "3456789", "defaultPlacementReady": true,
//                 "placements": {"Interstitial": true}, "videoResult": "Finished"}}
// Every key is optional; by default everything fills at once and videos finish.
struct AdSettings {
    struct Format {
        bool fills = true;
        float loadDelay = 0.f; // seconds of unscaled time before a load completes
    };
    struct NetworkA {
        Format banner;
        Format interstitial;
        Format rewardedVideo;
    };
    struct NetworkB {
        bool initializes = true;
        std::string gameId = "3456789"; // the game's identifier at network B, digits only
        bool defaultPlacementReady = true;
        std::map<std::string, bool> placements; // a placement not listed is ready
        ShowResult videoResult = ShowResult::Finished;

        bool placementReady(const std::string& placement) const;
    };

    NetworkA networkA;
    NetworkB networkB;

    // A missing file gives the defaults. A file that cannot be read or parsed gives the defaults
    // with one warning; a wrong or unknown value is warned about (file and JSON path) and left at
    // its default while the rest of the file is used.
    static AdSettings read(const std::filesystem::path& file);
    // The same for a document already read; `name` stands for the file in the warnings.
    static AdSettings parse(const nlohmann::json& root, const std::string& name);
};

} // namespace engine
