#include "ads/adds.h"

#include "platform/core/World.h"

engine::Ref<adds> adds::instance;

void adds::onCreate() {
    if (instance && instance.get() != this) {
        world().destroy(gameObject());
    } else {
        instance = this;
    }
    world().markSurvivesLoads(gameObject());
}

void adds::ShowInterstitial() {
    // No ad network client is linked in yet, so nothing is ever ready.
    engine::Log::message("No interstitials available");
}

void adds::reflect(engine::ClassBuilder<adds>& c) {
    c.field("adUnitIdInterstitial", &adds::adUnitIdInterstitial);
    c.field("adUnitIdBanner", &adds::adUnitIdBanner);
    c.field("adUnitIdRewarded", &adds::adUnitIdRewarded);
    c.field("gameId", &adds::gameId);
    c.field("interstitialPlacement", &adds::interstitialPlacement);
    c.field("videoPlacement", &adds::videoPlacement);
    c.method("ShowInterstitial", &adds::ShowInterstitial);
}

ENGINE_REGISTER(adds)
