#pragma once

#include <string>

#include "platform/core/Reflect.h"

// The one advertisement object of the run; it survives scene loads and a second one removes itself.
class adds : public engine::Behaviour {
public:
    static engine::Ref<adds> instance;

    std::string adUnitIdInterstitial;
    std::string adUnitIdBanner;
    std::string adUnitIdRewarded;
    std::string gameId;
    std::string interstitialPlacement = "Interstitial";
    std::string videoPlacement = "RewardedVideo";

    void onCreate() override;
    // Shows one full-screen advertisement if any is ready.
    void ShowInterstitial();

    static void reflect(engine::ClassBuilder<adds>& c);
};
