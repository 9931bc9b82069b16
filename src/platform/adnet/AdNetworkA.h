#pragma once

#include "platform/adnet/BannerView.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The client of ad network A: banners, interstitials and rewarded videos by ad unit id.
// The caller owns the ad objects it creates; they stay usable after the client is replaced.
class AdNetworkA {
public:
    using InitializationComplete = std::function<void()>;

    virtual ~AdNetworkA() = default;
    // `complete` runs on a later frame, once the client is ready.
    virtual void initialize(InitializationComplete complete) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedVideoAd> createRewardedVideo(const std::string& unitId) = 0;
};

} // namespace engine
