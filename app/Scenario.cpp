/*
 * Holds a list of steps and hands each one to the ScenarioRunner once, when its time or frame
 * comes. fromSteps splits the steps into two index lists, one sorted by time and one by frame, and
 * runDue moves a cursor along each, so a step once passed is not run again.
 */
#include "Scenario.h"

#include "ScenarioReader.h"

#include <algorithm>

namespace app {
namespace {

// Unscaled time added up from float frame steps can land a hair short of a step's time.
constexpr double dueTolerance = 1e-6;

} // namespace

Scenario Scenario::read(const std::filesystem::path& file) {
    return fromSteps(ScenarioReader::read(file), file.string());
}

Scenario Scenario::parse(const nlohmann::json& document, const std::string& file) {
    return fromSteps(ScenarioReader::parse(document, file), file);
}

Scenario Scenario::fromSteps(std::vector<ScenarioStep> steps, const std::string& file) {
    Scenario scenario;
    scenario.runner_ = ScenarioRunner(file);
    scenario.steps_ = std::move(steps);
    for (size_t i = 0; i < scenario.steps_.size(); ++i) {
        auto& order =
            scenario.steps_[i].timing == ScenarioStep::Timing::Time ? scenario.byTime_ : scenario.byFrame_;
        order.push_back(i);
    }
    const auto& all = scenario.steps_;
    std::stable_sort(scenario.byTime_.begin(), scenario.byTime_.end(),
                     [&](size_t a, size_t b) { return all[a].time < all[b].time; });
    std::stable_sort(scenario.byFrame_.begin(), scenario.byFrame_.end(),
                     [&](size_t a, size_t b) { return all[a].frame < all[b].frame; });
    return scenario;
}

void Scenario::runDue(engine::World& world, uint64_t frameIndex, double elapsed) {
    std::vector<size_t> due;
    // With the tolerance a step at 0.5 s runs when the added-up time is 0.4999995; without it the
    // step would wait for the next call.
    while (nextByTime_ < byTime_.size() && steps_[byTime_[nextByTime_]].time <= elapsed + dueTolerance)
        due.push_back(byTime_[nextByTime_++]);
    while (nextByFrame_ < byFrame_.size() && steps_[byFrame_[nextByFrame_]].frame <= frameIndex)
        due.push_back(byFrame_[nextByFrame_++]);
    // Sorting the gathered indices restores file order across both lists: if steps 1 and 5 are due
    // by time and step 3 by frame, they run as 1, 3, 5, even where their times differ.
    std::sort(due.begin(), due.end());
    for (size_t index : due)
        runner_.run(world, steps_[index]);
}

size_t Scenario::pendingCount() const {
    return byTime_.size() - nextByTime_ + byFrame_.size() - nextByFrame_;
}

} // namespace app
