#pragma once

#include "platform/adnet/AdRequest.h"

#include <functional>
#include <string>

namespace engine {

struct AdError {
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

// A network A rewarded video. Its notifications arrive on a frame after the call that caused them.
class RewardedVideoAd {
public:
    using FailedToShowHandler = std::function<void(const AdError&)>;
    using UserEarnedRewardHandler = std::function<void(const AdReward&)>;

    virtual ~RewardedVideoAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void subscribeFailedToShow(FailedToShowHandler handler) = 0;
    virtual void subscribeUserEarnedReward(UserEarnedRewardHandler handler) = 0;
};

} // namespace engine
