#pragma once

#include "ScenarioStep.h"

#include <string>

namespace engine {
class World;
}

namespace app {

// Plays scenario steps on a live world, finding what they name in its scene.
class ScenarioRunner {
public:
    // `file` names the scenario in errors.
    explicit ScenarioRunner(std::string file = {}) : file_(std::move(file)) {}

    // A call, message or widget step that fails writes one error line to the debug log and returns;
    // a step that sets state on something that is not there, or to a value of the wrong kind, throws
    // engine::SceneError naming the file and the step, since the run would not test what it says.
    void run(engine::World& world, const ScenarioStep& step);
    // Dump steps whose file could not be written (each logged as an error).
    int failedDumps() const { return failedDumps_; }

private:
    std::string file_;
    int failedDumps_ = 0;
};

} // namespace app
