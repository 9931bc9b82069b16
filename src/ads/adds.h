#pragma once

#include "platform/adnet/AdNetworkB.h"
#include "platform/adnet/BannerView.h"
#include "platform/adnet/InterstitialAd.h"
#include "platform/adnet/RewardedVideoAd.h"
#include "platform/core/Reflect.h"

#include <memory>
#include <string>

namespace engine {
class AdNetworks;
}

// The one advertisement object of the run; it survives scene loads and a second one removes itself.
// Network A is asked first for every full-screen format, network B is the fallback.
class adds : public engine::Behaviour {
public:
    static engine::Ref<adds> instance;

    std::string adUnitIdInterstitial;
    std::string adUnitIdBanner;
    std::string adUnitIdRewarded;
    // Network B's game identifier; empty in the scene means the one of the ad settings.
    std::string gameId;
    std::string interstitialPlacement = "Interstitial";
    std::string videoPlacement = "RewardedVideo";

    void onCreate() override;
    void onStart() override;

    // Shows one full-screen advertisement if any is ready.
    void ShowInterstitial();
    void ShowRewardedVideo();
    void ShowVideoPlacement();
    bool VideoAdsAvailable();
    void onClose();

    void HandleRewardedAdFailedToShow(const engine::AdError& error);
    void HandleUserEarnedReward(const engine::AdReward& reward);
    void ResultCallback(engine::ShowResult result);

    static void reflect(engine::ClassBuilder<adds>& c);

private:
    void Singleton();
    void LoadBanner();
    void LoadInterstitial();
    void LoadRewardedVideo();
    engine::AdNetworks& networks();

    std::shared_ptr<engine::BannerView> bannerView;
    std::shared_ptr<engine::InterstitialAd> interstitial;
    std::shared_ptr<engine::RewardedVideoAd> rewardedVideo;
};
