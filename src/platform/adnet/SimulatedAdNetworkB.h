#pragma once

#include "platform/adnet/AdNetworkB.h"
#include "platform/adnet/AdSettings.h"
#include "platform/adnet/ShownAd.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Clock;

// Network B without a network: initialisation, readiness and video results come from the
// settings; initialisation and results arrive on the frame loop (advance), on the frame after.
class SimulatedAdNetworkB : public AdNetworkB {
public:
    using ShowRecorder = std::function<void(const ShownAd&)>;

    // `clock` must outlive the network.
    SimulatedAdNetworkB(const Clock& clock, const AdSettings::NetworkB& settings, ShowRecorder recorder = {});

    bool isInitialized() const override { return initialized_; }
    bool isReady() const override;
    bool isReady(const std::string& placement) const override;
    void initialize(const std::string& gameId) override;
    void show(const std::string& placement) override;
    void show(const ShowOptions& options) override;

    // Finishes a due initialisation and delivers the results of earlier frames.
    void advance();

    // How often readiness was asked, for tests.
    int readinessChecks() const { return readinessChecks_; }
    // The game id initialisation was asked with, empty before.
    const std::string& initializedWith() const { return gameId_; }

private:
    struct Pending {
        int64_t dueFrame;
        std::function<void()> deliver;
    };
    void post(std::function<void()> deliver);

    const Clock& clock_;
    AdSettings::NetworkB settings_;
    ShowRecorder recorder_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::string gameId_;
    mutable int readinessChecks_ = 0;
    std::vector<Pending> pending_;
};

} // namespace engine
