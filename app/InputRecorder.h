#pragma once

#include "InputRecording.h"
#include "Scenario.h"
#include "platform/input/Input.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace app {

// Records a run as it is played: the start (scene, level, saved settings, seed) when it is made,
// then every input with the frame it came in, and each frame's time.
//
// Input sources call it instead of the world's input: the headless runner hands it the scenario's
// steps (runDue); the window hands it each of its inputs (apply, see WindowInput.h), which acts on
// the world exactly as a replay of it will and keeps a copy. After each frame's tick, endFrame(frame
// time); when the run ends, finish().
class InputRecorder;

// The timed steps due at the start of the frame about to be played: the recorder's when a run is
// recorded (it plays the scenario itself), else the scenario's, else none. Throws engine::SceneError.
void runStepsDue(InputRecorder* recorder, Scenario* scenario, engine::World& world, uint64_t frame,
                 double elapsed);

class InputRecorder {
public:
    // Call after the seed is set and before the scene loads, so the settings are those it starts with.
    InputRecorder(engine::World& world, std::string scene, std::optional<int> level);

    // The headless runner's timed steps; throws engine::SceneError as Scenario::parse does.
    void useScenario(const nlohmann::json& steps, const std::string& file);
    // Runs the scenario steps due at the start of the frame about to be played, as Scenario::runDue.
    void runDue(double elapsed);
    size_t pendingSteps() const;
    // Dump steps of the scenario that could not write their file.
    size_t failedDumps() const;

    // --- the window's devices ---
    // Acts on the input at once and keeps it for the frame about to be played. An axis set to the
    // value it was last set to is neither set again nor kept (the window sets its axes every frame).
    // Throws engine::SceneError for an input that is not a window input or a scenario step.
    void apply(nlohmann::json input);
    // The same for what the window gives before the scene loads (its size and safe area): kept as
    // the recording's start.
    void applyBeforeScene(nlohmann::json input);
    void setAxis(std::string_view name, float value);
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    void pressKey(engine::Key key);
    void releaseKey(engine::Key key);
    void pointerMove(glm::vec2 pixels);
    void pointerDown(glm::vec2 pixels);
    void pointerUp(glm::vec2 pixels);
    void setScreenSize(glm::vec2 pixels);
    void releaseAll();

    // The frame just played lasted `seconds`.
    void endFrame(float seconds);
    // The run ended before the frame about to be played: its inputs, which no frame saw, go.
    void finish();
    uint64_t frame() const { return frame_; }

    const InputRecording& recording() const { return recording_; }

private:
    // Whether the axis input sets its axis to the value it already has from the recorder.
    bool unchangedAxis(const nlohmann::json& input);

    struct PendingStep {
        Scenario scenario; // this one step
        nlohmann::json text;
    };

    engine::World& world_;
    InputRecording recording_;
    std::vector<PendingStep> steps_;
    std::vector<std::pair<std::string, float>> axes_; // last recorded value of each axis
    uint64_t frame_ = 0;
};

} // namespace app
