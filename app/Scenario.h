#pragma once

#include "ScenarioRunner.h"
#include "ScenarioStep.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace engine {
class World;
}

namespace app {

// A timed script for a headless run: a JSON array of steps, each due at a time or at a frame.
class Scenario {
public:
    // Throws engine::SceneError naming the file, the JSON pointer and the problem.
    static Scenario read(const std::filesystem::path& file);
    // The same for a document already parsed; `file` names it in errors.
    static Scenario parse(const nlohmann::json& document, const std::string& file);

    const std::vector<ScenarioStep>& steps() const { return steps_; }

    // Runs each step not run yet that is due at the start of frame `frameIndex`, when `elapsed` seconds of
    // unscaled time have passed since the first frame; steps due together run in file order. A call,
    // message or widget step that fails writes one error line to the debug log and the rest go on; a
    // step that sets state on something that is not there, or to a value of the wrong kind, throws
    // engine::SceneError naming the file and the step, since the run would not test what it says.
    void runDue(engine::World& world, uint64_t frameIndex, double elapsed);
    size_t pendingCount() const;
    // Dump steps whose file could not be written (each logged as an error).
    int failedDumps() const { return runner_.failedDumps(); }

private:
    static Scenario fromSteps(std::vector<ScenarioStep> steps, const std::string& file);

    ScenarioRunner runner_;
    std::vector<ScenarioStep> steps_;
    // Indices into steps_ in due order (stable, so file order among equals), with the next one to run.
    std::vector<size_t> byTime_;
    std::vector<size_t> byFrame_;
    size_t nextByTime_ = 0;
    size_t nextByFrame_ = 0;
};

} // namespace app
