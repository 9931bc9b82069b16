#pragma once

#include "platform/adnet/AdNetworkA.h"
#include "platform/adnet/AdSettings.h"
#include "platform/adnet/ShownAd.h"

#include <functional>
#include <memory>

namespace engine {

class Clock;

// Network A without a network: fills and load times come from the settings, loads finish on
// the frame loop (advance) after their delay in unscaled time, and shows are logged and recorded.
class SimulatedAdNetworkA : public AdNetworkA {
public:
    using ShowRecorder = std::function<void(const ShownAd&)>;

    // `clock` must outlive the network and every ad object it creates.
    SimulatedAdNetworkA(const Clock& clock, const AdSettings::NetworkA& settings, ShowRecorder recorder = {});
    ~SimulatedAdNetworkA() override;

    void initialize(InitializationComplete complete) override;
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    std::shared_ptr<RewardedVideoAd> createRewardedVideo(const std::string& unitId) override;

    // Finishes the loads that are due and delivers the notifications of earlier frames.
    void advance();

    bool isInitialized() const;
    // Counts per format (Banner, Interstitial, RewardedVideo), for tests.
    int created(AdFormat format) const;
    int loadsRequested(AdFormat format) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace engine
