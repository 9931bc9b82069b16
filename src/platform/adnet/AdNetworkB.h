#pragma once

#include <functional>
#include <string>

namespace engine {

// How a network B video ended; the numbers are the network's own.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

inline const char* showResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        return "Failed";
    case ShowResult::Skipped:
        return "Skipped";
    case ShowResult::Finished:
        return "Finished";
    }
    return "Failed";
}

struct ShowOptions {
    // Runs on a frame after the show, never inside it.
    std::function<void(ShowResult)> resultCallback;
};

// The client of ad network B: placements by name, plus the game's default placement.
class AdNetworkB {
public:
    virtual ~AdNetworkB() = default;
    virtual bool isInitialized() const = 0;
    // Whether the default placement has an advertisement ready.
    virtual bool isReady() const = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // Initialisation finishes on a later frame.
    virtual void initialize(const std::string& gameId) = 0;
    virtual void show(const std::string& placement) = 0;
    // Shows the default placement and reports how it ended.
    virtual void show(const ShowOptions& options) = 0;
};

} // namespace engine
