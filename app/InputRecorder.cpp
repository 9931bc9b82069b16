/*
 * Keeps a replayable copy of a run while acting on the world. Scenario steps come in through
 * runDue and device inputs through apply; both stamp the input with frame_, the index of the frame
 * about to be played, and append it to the same list, which therefore stays in frame order.
 * endFrame has to follow each tick to move that index on, and finish trims what no frame saw.
 */
#include "InputRecorder.h"

#include "WindowInput.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>

namespace app {

using Json = nlohmann::json;

// The seed and settings are copied here, so later changes to them do not reach the recording's
// start.
InputRecorder::InputRecorder(engine::World& world, std::string scene, std::optional<int> level)
    : world_(world) {
    recording_.seed = world.random().currentSeed();
    recording_.scene = std::move(scene);
    recording_.level = level;
    recording_.settings = world.settings().values();
}

void InputRecorder::useScenario(const Json& steps, const std::string& file) {
    Scenario::parse(steps, file); // refuses a broken file as a whole, with the real pointers
    // Each step becomes a scenario of its own, paired with its JSON, so that its pending count
    // alone tells whether that step has run.
    for (const Json& step : steps)
        steps_.push_back({Scenario::parse(Json::array({step}), file), step});
}

void InputRecorder::runDue(double elapsed) {
    // One scenario per step keeps the file's order among steps due together, as Scenario does, and
    // tells which of them ran in this frame.
    for (PendingStep& step : steps_) {
        // A step that ran in an earlier frame is skipped, so it is recorded once.
        if (step.scenario.pendingCount() == 0) continue;
        step.scenario.runDue(world_, frame_, elapsed);
        if (step.scenario.pendingCount() > 0) continue;
        // The step is kept under the frame it ran in, not its time: one with "time" 2 that came
        // due at frame 60 is stored with "frame" 60 and no "time". A replay then does not depend
        // on adding up the seconds again.
        Json input = step.text;
        input.erase("time");
        input["frame"] = frame_;
        recording_.inputs.push_back(std::move(input));
    }
}

size_t InputRecorder::pendingSteps() const {
    return static_cast<size_t>(std::count_if(
        steps_.begin(), steps_.end(), [](const PendingStep& s) { return s.scenario.pendingCount() > 0; }));
}

size_t InputRecorder::failedDumps() const {
    size_t failed = 0;
    for (const PendingStep& step : steps_)
        failed += static_cast<size_t>(step.scenario.failedDumps());
    return failed;
}

// Also remembers the new value when it answers false, so call it once per input. Anything without
// a text axis and a numeric value is no axis input and passes through. For example, 0.5 sent twice
// is kept once, but if a step set the axis to 0 in between, the second 0.5 no longer matches the
// world and is applied again.
bool InputRecorder::unchangedAxis(const Json& input) {
    const Json& name = input.value("axis", Json());
    if (!name.is_string() || !input.value("value", Json()).is_number()) return false;
    const std::string axis = name.get<std::string>();
    const float value = input["value"].get<float>();
    auto known =
        std::find_if(axes_.begin(), axes_.end(), [&](const auto& known) { return known.first == axis; });
    // A scenario step may have set it since: then it is set again.
    const bool same = known != axes_.end() && known->second == value &&
                      world_.system<engine::InputState>().axis(axis) == value;
    if (same) return true;
    if (known == axes_.end())
        axes_.emplace_back(axis, value);
    else
        known->second = value;
    return false;
}

void InputRecorder::apply(Json input) {
    if (unchangedAxis(input)) return;
    input["frame"] = frame_;
    // Applied before it is kept: if this throws, the input does not enter the recording.
    applyInput(world_, input, "recorded input");
    recording_.inputs.push_back(std::move(input));
}

void InputRecorder::applyBeforeScene(Json input) {
    applyWindowInput(world_, input);
    recording_.startInputs.push_back(std::move(input));
}

void InputRecorder::setAxis(std::string_view name, float value) {
    // The device methods build the same JSON a replay reads and go through apply, so live and
    // replayed inputs take one path.
    apply({{"axis", name}, {"value", value}});
}

void InputRecorder::pressButton(std::string_view name) {
    apply({{"pressButton", name}});
}
void InputRecorder::releaseButton(std::string_view name) {
    apply({{"releaseButton", name}});
}
void InputRecorder::pressKey(engine::Key key) {
    apply({{"pressKey", engine::keyName(key)}});
}
void InputRecorder::releaseKey(engine::Key key) {
    apply({{"releaseKey", engine::keyName(key)}});
}
void InputRecorder::pointerMove(glm::vec2 p) {
    // The inner braces hold two numbers and become a JSON array, while the outer pair starts with
    // a text and becomes an object: {"pointerMove": [x, y]}.
    apply({{"pointerMove", {p.x, p.y}}});
}
void InputRecorder::pointerDown(glm::vec2 p) {
    apply({{"pointerDown", {p.x, p.y}}});
}
void InputRecorder::pointerUp(glm::vec2 p) {
    apply({{"pointerUp", {p.x, p.y}}});
}
void InputRecorder::setScreenSize(glm::vec2 p) {
    apply({{"screenSize", {p.x, p.y}}});
}
void InputRecorder::releaseAll() {
    apply({{"releaseAll", true}});
}

void InputRecorder::endFrame(float seconds) {
    recording_.addFrame(seconds);
    ++frame_;
}

void InputRecorder::finish() {
    // After three frames frame_ is 3: inputs stamped 0 to 2 stay and those stamped 3 go. The start
    // inputs have no frame and are not touched.
    std::erase_if(recording_.inputs,
                  [&](const Json& input) { return input["frame"].get<uint64_t>() >= frame_; });
}

void runStepsDue(InputRecorder* recorder, Scenario* scenario, engine::World& world, uint64_t frame,
                 double elapsed) {
    // With a recorder, the scenario and frame arguments are ignored, since it holds its own steps
    // and count. With neither, nothing happens.
    if (recorder)
        recorder->runDue(elapsed);
    else if (scenario)
        scenario->runDue(world, frame, elapsed);
}

} // namespace app
