#include "InputRecorder.h"

#include "PointerEvents.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>

namespace app {

using Json = nlohmann::json;

InputRecorder::InputRecorder(engine::World& world, std::string scene, std::optional<int> level)
    : world_(world) {
    recording_.seed = world.random().currentSeed();
    recording_.scene = std::move(scene);
    recording_.level = level;
    recording_.settings = world.settings().values();
}

void InputRecorder::useScenario(const Json& steps, const std::string& file) {
    Scenario::parse(steps, file); // refuses a broken file as a whole, with the real pointers
    for (const Json& step : steps)
        steps_.push_back({Scenario::parse(Json::array({step}), file), step});
}

void InputRecorder::runDue(double elapsed) {
    // One scenario per step keeps the file's order among steps due together, as Scenario does, and
    // tells which of them ran in this frame.
    for (PendingStep& step : steps_) {
        if (step.scenario.pendingCount() == 0) continue;
        step.scenario.runDue(world_, frame_, elapsed);
        if (step.scenario.pendingCount() > 0) continue;
        Json input = step.text;
        input.erase("time");
        input["frame"] = frame_;
        recording_.inputs.push_back(std::move(input));
    }
}

size_t InputRecorder::pendingSteps() const {
    return static_cast<size_t>(
        std::ranges::count_if(steps_, [](const PendingStep& s) { return s.scenario.pendingCount() > 0; }));
}

size_t InputRecorder::failedDumps() const {
    size_t failed = 0;
    for (const PendingStep& step : steps_)
        failed += static_cast<size_t>(step.scenario.failedDumps());
    return failed;
}

void InputRecorder::runNow(Json input) {
    input["frame"] = frame_;
    if (!applyPointerEvent(world_, input)) {
        Scenario step = Scenario::parse(Json::array({input}), "recorded input");
        step.runDue(world_, frame_, 0.0);
    }
    recording_.inputs.push_back(std::move(input));
}

void InputRecorder::setAxis(std::string_view name, float value) {
    // The window sets every axis every frame; only changes are worth keeping.
    auto known = std::ranges::find(axes_, name, &std::pair<std::string, float>::first);
    if (known != axes_.end() && known->second == value) return;
    if (known == axes_.end())
        axes_.emplace_back(std::string(name), value);
    else
        known->second = value;
    runNow({{"axis", name}, {"value", value}});
}

void InputRecorder::pressButton(std::string_view name) {
    runNow({{"pressButton", name}});
}
void InputRecorder::releaseButton(std::string_view name) {
    runNow({{"releaseButton", name}});
}
void InputRecorder::pressKey(engine::Key key) {
    runNow({{"pressKey", engine::keyName(key)}});
}
void InputRecorder::releaseKey(engine::Key key) {
    runNow({{"releaseKey", engine::keyName(key)}});
}
void InputRecorder::pointerMove(glm::vec2 p) {
    runNow({{"pointerMove", {p.x, p.y}}});
}
void InputRecorder::pointerDown(glm::vec2 p) {
    runNow({{"pointerDown", {p.x, p.y}}});
}
void InputRecorder::pointerUp(glm::vec2 p) {
    runNow({{"pointerUp", {p.x, p.y}}});
}
void InputRecorder::setScreenSize(glm::vec2 p) {
    runNow({{"screenSize", {p.x, p.y}}});
}
void InputRecorder::releaseAll() {
    runNow({{"releaseAll", true}});
}

void InputRecorder::endFrame(float seconds) {
    recording_.addFrame(seconds);
    ++frame_;
}

} // namespace app
