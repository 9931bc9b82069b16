/*
 * Simulates network A on the frame loop: a load only notes when it is due, and advance() later
 * finishes it and then delivers the queued notifications. The network and its ad objects share one
 * Core, which holds the settings, the counters, the queue and weak references to the ads. Each ad
 * is a small state machine in SimulatedAd, and the three formats add what show() does in each
 * state. Loads and notifications make no progress unless advance() is called.
 */
#include "platform/adnet/SimulatedAdNetworkA.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <array>
#include <vector>

namespace engine {
namespace {
// Declared ahead because Core lists the ads while SimulatedAd in turn needs Core complete.
class SimulatedAd;
} // namespace

// State shared by the network and its ads. The ads hold it by shared_ptr, so they stay usable
// after the network is gone; it holds them by weak_ptr, which avoids an ownership cycle and lets
// the caller's release end an ad.
struct SimulatedAdNetworkA::Core {
    struct Notification {
        int64_t dueFrame;
        std::function<void()> deliver;
    };

    Core(const Clock& clock, const AdSettings::NetworkA& settings, ShowRecorder recorder)
        : clock(clock), settings(settings), recorder(std::move(recorder)) {}

    // Notifications go out on the next frame, so they never re-enter the call that caused them.
    void post(std::function<void()> deliver) {
        notifications.push_back({clock.currentFrame() + 1, std::move(deliver)});
    }

    const AdSettings::Format& formatSettings(AdFormat format) const {
        if (format == AdFormat::Banner) return settings.banner;
        if (format == AdFormat::Interstitial) return settings.interstitial;
        return settings.rewardedVideo;
    }

    void record(AdFormat format, const std::string& unitId) {
        if (recorder) recorder({'A', format, unitId});
    }

    const Clock& clock;
    AdSettings::NetworkA settings;
    ShowRecorder recorder;
    bool initialized = false;
    std::vector<std::weak_ptr<SimulatedAd>> ads;
    std::vector<std::weak_ptr<SimulatedAd>> advancing; // the frame's copy of `ads`, kept for its room
    std::vector<Notification> notifications;
    // Indexed by slot(), with room for the five AdFormat values. Network A creates the first
    // three, so asking for a network B format reads a zero and stays in range.
    std::array<int, 5> created{};
    std::array<int, 5> loads{};
};

namespace {

const char* formatName(AdFormat format) {
    if (format == AdFormat::Banner) return "banner";
    if (format == AdFormat::Interstitial) return "interstitial";
    return "rewarded video";
}

size_t slot(AdFormat format) {
    return static_cast<size_t>(format);
}

// What the three simulated formats share: the unit id and the load state.
class SimulatedAd {
public:
    enum class State { Idle, Loading, Loaded, Shown, Destroyed };

    SimulatedAd(std::shared_ptr<SimulatedAdNetworkA::Core> core, AdFormat format, std::string unitId)
        : core_(std::move(core)), format_(format), unitId_(std::move(unitId)) {}
    virtual ~SimulatedAd() = default;

    // A new load replaces one in progress.
    void requestLoad() {
        if (state_ == State::Destroyed) return;
        // Repeated loads count too, but those on a destroyed ad do not. Loading an ad that is
        // already loaded makes it unready again until the new load finishes.
        ++core_->loads[slot(format_)];
        if (Trace::on()) Trace::record("adRequest", nullptr, adLabel('A', format_), nullptr, unitId_);
        state_ = State::Loading;
        // With a delay of 2, a load at time 10 is due at 12; asking again at 11 moves that to 13.
        // Even a delay of 0 waits for the next advance().
        readyAt_ = core_->clock.unscaledTime() + core_->formatSettings(format_).loadDelay;
    }

    void finishLoadIfDue() {
        // The small tolerance keeps a rounding error in the sum from costing an extra frame.
        if (state_ != State::Loading || core_->clock.unscaledTime() + 1e-9 < readyAt_) return;
        if (!core_->formatSettings(format_).fills) {
            // There is no retry: the ad stays idle until load() is called again.
            state_ = State::Idle;
            Log::message(prefix() + " failed to load (unit " + unitId_ + "): no fill");
            return;
        }
        state_ = State::Loaded;
        loaded();
    }

protected:
    // Runs once the state is Loaded. The banner overrides it to appear by itself; the other
    // formats are polled through isLoaded().
    virtual void loaded() {}
    std::string prefix() const { return std::string("[ad network A] ") + formatName(format_); }

    std::shared_ptr<SimulatedAdNetworkA::Core> core_;
    AdFormat format_;
    std::string unitId_;
    State state_ = State::Idle;
    double readyAt_ = 0.0;
};

class SimulatedBanner final : public BannerView, public SimulatedAd {
public:
    using SimulatedAd::SimulatedAd;

    void load(const AdRequest&) override { requestLoad(); }
    void show() override {
        if (state_ == State::Destroyed) return;
        // Remembered beyond this call, so a banner whose load fails still appears when a later
        // load succeeds, without a second show().
        wanted_ = true;
        if (state_ == State::Loaded) appear();
    }
    void destroy() override { state_ = State::Destroyed; }

private:
    void loaded() override {
        if (wanted_) appear();
    }
    void appear() {
        // Loading again while on screen reaches this point a second time; the guard keeps it to
        // one record per banner.
        if (onScreen_) return;
        onScreen_ = true;
        Log::message(prefix() + " shown at the bottom (unit " + unitId_ + ")");
        core_->record(format_, unitId_);
    }

    bool wanted_ = false;
    bool onScreen_ = false;
};

class SimulatedInterstitial final : public InterstitialAd, public SimulatedAd {
public:
    using SimulatedAd::SimulatedAd;

    void load(const AdRequest&) override { requestLoad(); }
    bool isLoaded() const override { return state_ == State::Loaded; }
    void show() override {
        if (state_ != State::Loaded) {
            Log::message(prefix() + " not ready (unit " + unitId_ + ")");
            return;
        }
        // Leaving Loaded is what limits a load to one show: a second show() reports not ready
        // until another load finishes.
        state_ = State::Shown;
        Log::message(prefix() + " shown (unit " + unitId_ + ")");
        core_->record(format_, unitId_);
    }
    void destroy() override { state_ = State::Destroyed; }
};

class SimulatedRewardedVideo final : public RewardedVideoAd, public SimulatedAd {
public:
    using SimulatedAd::SimulatedAd;

    void load(const AdRequest&) override { requestLoad(); }
    bool isLoaded() const override { return state_ == State::Loaded; }
    void show() override {
        if (state_ != State::Loaded) {
            Log::message(prefix() + " not ready (unit " + unitId_ + ")");
            // The handlers are copied into the notification, so it can be delivered after the ad
            // is released. Handlers subscribed after this call do not hear of this show.
            core_->post([handlers = failedToShow_] {
                for (const auto& handler : handlers)
                    handler(AdError{"the rewarded video is not loaded"});
            });
            return;
        }
        state_ = State::Shown;
        Log::message(prefix() + " shown (unit " + unitId_ + ")");
        core_->record(format_, unitId_);
        // The simulated viewer always watches to the end.
        core_->post([handlers = earnedReward_] {
            for (const auto& handler : handlers)
                handler(AdReward{"reward", 1.0});
        });
    }
    void subscribeFailedToShow(FailedToShowHandler handler) override {
        failedToShow_.push_back(std::move(handler));
    }
    void subscribeUserEarnedReward(UserEarnedRewardHandler handler) override {
        earnedReward_.push_back(std::move(handler));
    }

private:
    std::vector<FailedToShowHandler> failedToShow_;
    std::vector<UserEarnedRewardHandler> earnedReward_;
};

// Ads must be created here: one that is missing from core->ads would stay in Loading, as advance()
// finds its work through that list.
template <class Ad>
std::shared_ptr<Ad> make(const std::shared_ptr<SimulatedAdNetworkA::Core>& core, AdFormat format,
                         const std::string& unitId) {
    auto ad = std::make_shared<Ad>(core, format, unitId);
    ++core->created[slot(format)];
    core->ads.push_back(std::static_pointer_cast<SimulatedAd>(ad));
    return ad;
}

} // namespace

SimulatedAdNetworkA::SimulatedAdNetworkA(const Clock& clock, const AdSettings::NetworkA& settings,
                                         ShowRecorder recorder)
    : core_(std::make_shared<Core>(clock, settings, std::move(recorder))) {}

SimulatedAdNetworkA::~SimulatedAdNetworkA() = default;

void SimulatedAdNetworkA::initialize(InitializationComplete complete) {
    // A plain pointer, because the notification is stored inside Core itself: a shared_ptr there
    // would keep Core alive through its own queue.
    Core* core = core_.get();
    core_->post([core, complete = std::move(complete)] {
        // Set before the callback, which therefore already sees isInitialized() as true.
        core->initialized = true;
        if (complete) complete();
    });
}

std::shared_ptr<BannerView> SimulatedAdNetworkA::createBanner(const std::string& unitId, BannerSize,
                                                              AdPosition) {
    return make<SimulatedBanner>(core_, AdFormat::Banner, unitId);
}

std::shared_ptr<InterstitialAd> SimulatedAdNetworkA::createInterstitial(const std::string& unitId) {
    return make<SimulatedInterstitial>(core_, AdFormat::Interstitial, unitId);
}

std::shared_ptr<RewardedVideoAd> SimulatedAdNetworkA::createRewardedVideo(const std::string& unitId) {
    return make<SimulatedRewardedVideo>(core_, AdFormat::RewardedVideo, unitId);
}

void SimulatedAdNetworkA::advance() {
    std::erase_if(core_->ads, [](const std::weak_ptr<SimulatedAd>& ad) { return ad.expired(); });
    // A copy, as a finished load may add ads; kept between frames so that it allocates nothing.
    std::vector<std::weak_ptr<SimulatedAd>>& ads = core_->advancing;
    ads.assign(core_->ads.begin(), core_->ads.end());
    for (const auto& weak : ads)
        if (auto ad = weak.lock()) ad->finishLoadIfDue();
    ads.clear();

    // Take what is due first: a notification may post more, for the frame after.
    const int64_t frame = core_->clock.currentFrame();
    std::vector<Core::Notification> due;
    std::vector<Core::Notification> later;
    for (auto& notification : core_->notifications)
        (notification.dueFrame <= frame ? due : later).push_back(std::move(notification));
    // The queue is replaced before delivery, so what a handler posts joins the new queue. A post
    // made in frame 7 is due in frame 8; an advance() still in frame 7 puts it in `later`.
    core_->notifications = std::move(later);
    for (auto& notification : due)
        notification.deliver();
}

bool SimulatedAdNetworkA::isInitialized() const {
    return core_->initialized;
}
int SimulatedAdNetworkA::created(AdFormat format) const {
    return core_->created[slot(format)];
}
int SimulatedAdNetworkA::loadsRequested(AdFormat format) const {
    return core_->loads[slot(format)];
}

} // namespace engine
