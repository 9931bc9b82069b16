/*
 * Simulates network B, whose placements need no load: readiness follows from the settings once
 * initialisation has succeeded. Callers run initialize() first, and until advance() delivers its
 * outcome on a later frame both isReady() forms answer false. The show() forms check readiness
 * themselves, record what reached the screen, and the one with options posts its result to the
 * same queue.
 */
#include "platform/adnet/SimulatedAdNetworkB.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <algorithm>

namespace engine {
namespace {

bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

SimulatedAdNetworkB::SimulatedAdNetworkB(const Clock& clock, const AdSettings::NetworkB& settings,
                                         ShowRecorder recorder)
    : clock_(clock), settings_(settings), recorder_(std::move(recorder)) {}

bool SimulatedAdNetworkB::isReady() const {
    // Counts the checks made from inside show() as well as those of callers.
    ++readinessChecks_;
    return initialized_ && settings_.defaultPlacementReady;
}

bool SimulatedAdNetworkB::isReady(const std::string& placement) const {
    ++readinessChecks_;
    return initialized_ && settings_.placementReady(placement);
}

void SimulatedAdNetworkB::initialize(const std::string& gameId) {
    // Repeated calls are ignored while one is pending or after success; a failed attempt clears
    // initializing_, so it can be tried again.
    if (initialized_ || initializing_) return;
    initializing_ = true;
    gameId_ = gameId;
    post([this, gameId] {
        initializing_ = false;
        if (settings_.initializes && isDigits(gameId)) {
            initialized_ = true;
        } else {
            Log::message("[ad network B] initialisation failed (game \"" + gameId + "\")");
        }
    });
}

void SimulatedAdNetworkB::show(const std::string& placement) {
    if (Trace::on())
        Trace::record("adRequest", nullptr, adLabel('B', AdFormat::Placement), nullptr, placement);
    if (!isReady(placement)) {
        Log::message("[ad network B] placement " + placement + " not ready");
        return;
    }
    Log::message("[ad network B] placement " + placement + " shown");
    if (recorder_) recorder_({'B', AdFormat::Placement, placement});
}

void SimulatedAdNetworkB::show(const ShowOptions& options) {
    if (Trace::on()) Trace::record("adRequest", nullptr, adLabel('B', AdFormat::DefaultPlacement));
    // The result is fixed now and delivered later. With videoResult Skipped, a ready placement is
    // recorded as shown and reports Skipped; one that is not ready reports Failed whatever the
    // setting.
    ShowResult result = settings_.videoResult;
    if (isReady()) {
        Log::message("[ad network B] default placement shown");
        if (recorder_) recorder_({'B', AdFormat::DefaultPlacement, ""});
    } else {
        Log::message("[ad network B] default placement not ready");
        result = ShowResult::Failed;
    }
    if (options.resultCallback) post([callback = options.resultCallback, result] { callback(result); });
}

void SimulatedAdNetworkB::post(std::function<void()> deliver) {
    pending_.push_back({clock_.currentFrame() + 1, std::move(deliver)});
}

void SimulatedAdNetworkB::advance() {
    const int64_t frame = clock_.currentFrame();
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (auto& pending : pending_)
        (pending.dueFrame <= frame ? due : later).push_back(std::move(pending));
    // Stored before delivery, so that a callback which shows another video adds to the new queue
    // and is answered on a later frame.
    pending_ = std::move(later);
    for (auto& pending : due)
        pending.deliver();
}

} // namespace engine
