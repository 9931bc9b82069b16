/*
 * Prepares the inputs of a recording and plays them back frame by frame. The constructor keeps
 * window inputs as JSON and parses the others as scenario steps at once, so a malformed step fails
 * before any frame is played. playDue then walks the list with the next_ cursor, and step errors
 * from either stage are rewritten to point into the recording.
 */
#include "ReplayInputs.h"

#include "InputRecording.h"
#include "WindowInput.h"
#include "platform/scene/SceneError.h"

#include <algorithm>

namespace app {
namespace {

using Json = nlohmann::json;

// A step's own pointer starts with "/0", as the only step of its scenario; name its place in the
// recording instead.
engine::SceneError inRecording(const engine::SceneError& e, const std::string& file, size_t index) {
    // Drops the first two characters, so "/0/value" at index 7 becomes "/inputs/7/value"; the min
    // keeps substr from throwing on a shorter pointer.
    return engine::SceneError(
        file, "/inputs/" + std::to_string(index) + e.pointer.substr(std::min<size_t>(2, e.pointer.size())),
        e.reason);
}

} // namespace

ReplayInputs::ReplayInputs(const InputRecording& recording, std::string file) : file_(std::move(file)) {
    for (size_t i = 0; i < recording.inputs.size(); ++i) {
        const Json& input = recording.inputs[i];
        const uint64_t frame = input["frame"].get<uint64_t>();
        if (isWindowInput(input)) {
            inputs_.push_back({frame, i, input});
            continue;
        }
        try {
            inputs_.push_back({frame, i, Scenario::parse(Json::array({input}), file_)});
        } catch (const engine::SceneError& e) {
            throw inRecording(e, file_, i);
        }
    }
}

void ReplayInputs::playDue(engine::World& world, uint64_t frame) {
    // Only an exact match moves the cursor, so frames have to be played in ascending order, with
    // none that has inputs left out.
    for (; next_ < inputs_.size() && inputs_[next_].frame == frame; ++next_) {
        Ready& input = inputs_[next_];
        if (auto* window = std::get_if<Json>(&input.action)) {
            applyWindowInput(world, *window);
            continue;
        }
        try {
            // The step is due by its "frame", so the elapsed time plays no part here.
            std::get<Scenario>(input.action).runDue(world, frame, 0.0);
        } catch (const engine::SceneError& e) {
            throw inRecording(e, file_, input.index);
        }
    }
}

size_t ReplayInputs::failedDumps() const {
    size_t failed = 0;
    for (const Ready& input : inputs_)
        if (const auto* step = std::get_if<Scenario>(&input.action))
            failed += static_cast<size_t>(step->failedDumps());
    return failed;
}

} // namespace app
