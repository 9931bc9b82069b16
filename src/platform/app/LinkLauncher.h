#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Hands an accepted link to the system: on the desktop a spawned `xdg-open`, in the browser a new tab.
// One implementation file per platform, chosen by the build.
class LinkLauncher {
public:
    // `url` has been checked by SystemLinks; `shownUrl` is its quoted form for warnings.
    static bool launch(const std::string& url, const std::string& shownUrl);

    // Collects launcher processes that have ended; returns how many are still running.
    static size_t reap();
};

} // namespace engine
