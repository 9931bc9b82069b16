#pragma once

#include "platform/adnet/AdNetworkA.h"
#include "platform/adnet/AdNetworkB.h"
#include "platform/adnet/AdSettings.h"
#include "platform/adnet/ShownAd.h"
#include "platform/core/EngineSystem.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class World;
class SimulatedAdNetworkA;
class SimulatedAdNetworkB;

// The world's ad network clients (world.system<AdNetworks>()). They are simulations of the
// settings given to configure(); unconfigured, the settings come from the file named by
// FORMSHIFT_AD_SETTINGS, or are the defaults. Clients live for the whole run, across scene loads.
class AdNetworks : public EngineSystem {
public:
    static constexpr const char* settingsVariable = "FORMSHIFT_AD_SETTINGS";

    explicit AdNetworks(World& world);
    ~AdNetworks() override;

    // Replaces both clients with fresh simulations. Ad objects made by the old clients stop
    // loading, so configure before the scene that shows advertisements is loaded.
    void configure(const AdSettings& settings);
    const AdSettings& settings();

    AdNetworkA& networkA();
    AdNetworkB& networkB();
    // The simulations behind networkA()/networkB(), for tests; null once another client is set.
    SimulatedAdNetworkA* simulatedA();
    SimulatedAdNetworkB* simulatedB();
    // Another client in place of the simulation (a test double, or a real client later).
    void setNetworkA(std::unique_ptr<AdNetworkA> client);
    void setNetworkB(std::unique_ptr<AdNetworkB> client);

    // Every advertisement the simulations put on screen, in order.
    const std::vector<ShownAd>& shown() const { return shown_; }

    void advance(float deltaTime) override;

private:
    void ensureConfigured();
    void retire(std::unique_ptr<AdNetworkA> a, std::unique_ptr<AdNetworkB> b);

    World& world_;
    std::optional<AdSettings> settings_;
    std::unique_ptr<AdNetworkA> networkA_;
    std::unique_ptr<AdNetworkB> networkB_;
    SimulatedAdNetworkA* simulatedA_ = nullptr;
    SimulatedAdNetworkB* simulatedB_ = nullptr;
    // Replaced clients, kept until the next frame: one of their notifications may be what replaced them.
    std::vector<std::unique_ptr<AdNetworkA>> retiredA_;
    std::vector<std::unique_ptr<AdNetworkB>> retiredB_;
    std::vector<ShownAd> shown_;
};

} // namespace engine
