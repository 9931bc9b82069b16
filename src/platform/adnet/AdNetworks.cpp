/*
 * Owns the two ad network clients and decides which implementation answers for them. The accessors
 * and setters go through ensureConfigured() first, so the simulations are built on first use
 * unless configure() ran earlier. On the frame loop advance() drives the clients that are still
 * simulations, and what they put on screen flows back through the recorder into shown_. A replaced
 * client passes through retire() instead of being destroyed on the spot.
 */
#include "platform/adnet/AdNetworks.h"

#include "platform/adnet/SimulatedAdNetworkA.h"
#include "platform/adnet/SimulatedAdNetworkB.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

AdSettings settingsFromEnvironment() {
    const char* path = std::getenv(AdNetworks::settingsVariable);
    if (!path || !*path) return {};
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        // Named on purpose, so a missing file is worth a word, unlike an absent optional one.
        Log::warning(std::string(AdNetworks::settingsVariable) + " names " + path +
                     ", which does not exist; the default ad settings are used");
        return {};
    }
    return AdSettings::read(path);
}

} // namespace

AdNetworks::AdNetworks(World& world) : world_(world) {}

AdNetworks::~AdNetworks() = default;

void AdNetworks::configure(const AdSettings& settings) {
    settings_ = settings;
    // Both simulations get a copy of this recorder. Network A ad objects of a replaced client keep
    // theirs, so a late show still lands in shown_; configure() does not empty that list.
    auto recorder = [this](const ShownAd& shown) {
        shown_.push_back(shown);
        if (Trace::on())
            Trace::record("adShown", nullptr, adLabel(shown.network, shown.format), nullptr, shown.name);
    };
    auto a = std::make_unique<SimulatedAdNetworkA>(world_.clock(), settings.networkA, recorder);
    auto b = std::make_unique<SimulatedAdNetworkB>(world_.clock(), settings.networkB, recorder);
    simulatedA_ = a.get();
    simulatedB_ = b.get();
    retire(std::exchange(networkA_, std::move(a)), std::exchange(networkB_, std::move(b)));
}

const AdSettings& AdNetworks::settings() {
    ensureConfigured();
    return *settings_;
}

AdNetworkA& AdNetworks::networkA() {
    ensureConfigured();
    return *networkA_;
}

AdNetworkB& AdNetworks::networkB() {
    ensureConfigured();
    return *networkB_;
}

SimulatedAdNetworkA* AdNetworks::simulatedA() {
    ensureConfigured();
    return simulatedA_;
}

SimulatedAdNetworkB* AdNetworks::simulatedB() {
    ensureConfigured();
    return simulatedB_;
}

void AdNetworks::setNetworkA(std::unique_ptr<AdNetworkA> client) {
    // Configuring first matters: with settings_ still empty, a later networkB() call would run
    // configure() and replace the client set here.
    ensureConfigured();
    simulatedA_ = nullptr;
    retire(std::exchange(networkA_, std::move(client)), nullptr);
}

void AdNetworks::setNetworkB(std::unique_ptr<AdNetworkB> client) {
    ensureConfigured();
    simulatedB_ = nullptr;
    retire(nullptr, std::exchange(networkB_, std::move(client)));
}

void AdNetworks::advance(float) {
    // Cleared before the clients run: one that is replaced from inside its own advance() below is
    // still on the call stack and must last until the next frame.
    retiredA_.clear();
    retiredB_.clear();
    if (simulatedA_) simulatedA_->advance();
    if (simulatedB_) simulatedB_->advance();
}

void AdNetworks::ensureConfigured() {
    if (!settings_) configure(settingsFromEnvironment());
}

void AdNetworks::retire(std::unique_ptr<AdNetworkA> a, std::unique_ptr<AdNetworkB> b) {
    if (a) retiredA_.push_back(std::move(a));
    if (b) retiredB_.push_back(std::move(b));
}

} // namespace engine
