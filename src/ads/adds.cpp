/*
 * Keeps a banner, an interstitial and a rewarded video of network A loaded and shows the
 * full-screen ones on request, turning to network B when A has nothing loaded. onCreate settles
 * the game identifier and which copy is the shared one; onStart relies on both when it sets up the
 * networks and makes the first loads. After a full-screen show through network A the next one is
 * loaded at once. Network callbacks come back through onBehalfOf, so they may arrive after the
 * object is gone.
 */
#include "ads/adds.h"

#include "platform/adnet/AdNetworks.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

engine::Ref<adds> adds::instance;

namespace {

// Network notifications arrive on later frames: reach the behaviour through a handle, and report a
// failure in it like a failure in a hook.
template <class F> auto onBehalfOf(adds& self, const char* what, F call) {
    // The closure holds a handle instead of the reference, so a notification for an object that is
    // gone finds null and does nothing. `what` is kept as a bare pointer and must outlive the
    // wait, which string literals do.
    return [target = engine::Ref<adds>(self), what, call](const auto&... args) {
        if (adds* live = target.get()) engine::World::guard(*live, what, [&] { call(*live, args...); });
    };
}

} // namespace

void adds::onCreate() {
    if (gameId.empty()) gameId = networks().settings().networkB.gameId;
    Singleton();
}

void adds::Singleton() {
    if (instance && instance.get() != this) {
        world().destroy(gameObject());
    } else {
        instance = this;
    }
    // Reached by a duplicate as well, since destroy does not end this call.
    world().markSurvivesLoads(gameObject());
}

void adds::onStart() {
    // A second copy is destroyed at the end of its first frame, after this would run.
    if (instance.get() != this) return;
    // The loads below are issued without waiting for this to report back, so the callback has
    // nothing to do.
    networks().networkA().initialize([] {});
    LoadBanner();
    LoadInterstitial();
    LoadRewardedVideo();
    engine::AdNetworkB& networkB = networks().networkB();
    // Skipped only when network B is both initialised and ready; initialised with nothing ready
    // still goes through initialize.
    if (!(networkB.isInitialized() && networkB.isReady())) networkB.initialize(gameId);
}

void adds::LoadBanner() {
    if (bannerView) bannerView->destroy();
    bannerView = networks().networkA().createBanner(adUnitIdBanner, engine::BannerSize::SmartBanner,
                                                    engine::AdPosition::Bottom);
    bannerView->load(engine::AdRequest{});
    bannerView->show();
}

void adds::LoadInterstitial() {
    if (interstitial) interstitial->destroy();
    interstitial = networks().networkA().createInterstitial(adUnitIdInterstitial);
    interstitial->load(engine::AdRequest{});
}

void adds::LoadRewardedVideo() {
    rewardedVideo = networks().networkA().createRewardedVideo(adUnitIdRewarded);
    // Handlers belong to one ad object, so each new video subscribes again, and does so before
    // load so that no notification can come ahead of them.
    rewardedVideo->subscribeFailedToShow(
        onBehalfOf(*this, "HandleRewardedAdFailedToShow", [](adds& self, const engine::AdError& error) {
            self.HandleRewardedAdFailedToShow(error);
        }));
    rewardedVideo->subscribeUserEarnedReward(
        onBehalfOf(*this, "HandleUserEarnedReward",
                   [](adds& self, const engine::AdReward& reward) { self.HandleUserEarnedReward(reward); }));
    rewardedVideo->load(engine::AdRequest{});
}

void adds::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        LoadInterstitial();
        return;
    }
    engine::AdNetworkB& networkB = networks().networkB();
    if (networkB.isReady(interstitialPlacement)) {
        networkB.show(interstitialPlacement);
        return;
    }
    engine::Log::message("No interstitials available");
}

void adds::ShowRewardedVideo() {
    if (rewardedVideo && rewardedVideo->isLoaded()) {
        rewardedVideo->show();
        LoadRewardedVideo();
        return;
    }
    engine::AdNetworkB& networkB = networks().networkB();
    if (networkB.isReady(videoPlacement)) {
        engine::ShowOptions options;
        options.resultCallback =
            onBehalfOf(*this, "ResultCallback",
                       [](adds& self, engine::ShowResult result) { self.ResultCallback(result); });
        networkB.show(options);
    }
}

// Here network B goes first. Without a ready video the call ends in ShowInterstitial, which tries
// network A and then B's interstitial placement.
void adds::ShowVideoPlacement() {
    engine::AdNetworkB& networkB = networks().networkB();
    if (networkB.isReady(videoPlacement))
        networkB.show(videoPlacement);
    else
        ShowInterstitial();
}

// Asks network B alone and names no placement: a video loaded by network A does not make this
// true.
bool adds::VideoAdsAvailable() {
    return networks().networkB().isReady();
}

void adds::onClose() {
    engine::Time::setTimeScale(1.f);
}

void adds::HandleRewardedAdFailedToShow(const engine::AdError&) {}

void adds::HandleUserEarnedReward(const engine::AdReward&) {}

// Any result but Finished reloads the active scene. The index is read when the result arrives, so
// it is the scene active then, and this object outlives the load.
void adds::ResultCallback(engine::ShowResult result) {
    if (result == engine::ShowResult::Finished) return;
    engine::Log::message(std::string("No award given. Result was :: ") + engine::showResultName(result));
    world().scenes().loadScene(world().scenes().activeSceneIndex());
}

engine::AdNetworks& adds::networks() {
    return world().system<engine::AdNetworks>();
}

void adds::reflect(engine::ClassBuilder<adds>& c) {
    c.field("adUnitIdInterstitial", &adds::adUnitIdInterstitial);
    c.field("adUnitIdBanner", &adds::adUnitIdBanner);
    c.field("adUnitIdRewarded", &adds::adUnitIdRewarded);
    c.field("gameId", &adds::gameId);
    c.field("interstitialPlacement", &adds::interstitialPlacement);
    c.field("videoPlacement", &adds::videoPlacement);
    c.method("ShowInterstitial", &adds::ShowInterstitial);
    c.method("ShowRewardedVideo", &adds::ShowRewardedVideo);
    c.method("ShowVideoPlacement", &adds::ShowVideoPlacement);
    c.method("onClose", &adds::onClose);
}

ENGINE_REGISTER(adds)
