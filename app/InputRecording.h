#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace app {

// One recorded run: where it started (scene, level, the saved settings, the random seed), how long
// each frame was, and every input with the frame at whose start it came. Replaying it from the same
// start with the same frame times and inputs gives the same world, frame by frame.
//
// On disk (JSON):
//   {"format": "formshift input recording", "version": 1, "seed": 20261223, "scene": "1", "level": 2,
//    "settings": {"CurrLevel": 2, ...}, "frameTimes": [[300, 0.0333333], ...],
//    "inputs": [{"frame": 0, "slide": "Canvas/Controls/PlayerSlider", "value": 0}, ...]}
// `frameTimes` is run-length coded: [count, seconds] for `count` frames in a row. An input is a
// scenario step (see Scenario) due at its frame, or one of the window's own inputs (see
// WindowInput.h). A windowed run also keeps "startInputs": the window's size and safe area, given
// before the scene loads, without frames.
class InputRecording {
public:
    static constexpr const char* formatName = "formshift input recording";
    static constexpr int formatVersion = 1;
    // A recording longer than this (about five weeks at 30 frames a second) is taken for a damaged file.
    static constexpr uint64_t maximumFrames = 100'000'000;

    uint64_t seed = 0;
    std::string scene;
    std::optional<int> level;
    std::map<std::string, int> settings;
    std::vector<std::pair<uint64_t, float>> frameTimes;
    // Given before the scene loads, in order; no "frame".
    std::vector<nlohmann::json> startInputs;
    // Each holds its "frame"; in the order they came, so frames never decrease.
    std::vector<nlohmann::json> inputs;

    uint64_t frameCount() const;
    // Appends one frame of `seconds`.
    void addFrame(float seconds);

    nlohmann::json toJson() const;
    // Throws engine::SceneError naming `file`, the JSON pointer and the problem.
    static InputRecording fromJson(const nlohmann::json& document, const std::string& file);
    static InputRecording read(const std::filesystem::path& file);
    // Whether `file` can be written, tried before a run so that a long run is not played for nothing;
    // leaves an existing file as it is and no new one behind. Reports on `err` why it cannot.
    static bool checkWritable(const std::filesystem::path& file, std::ostream& err);
    // Writes the whole file or reports on `err` why it could not.
    bool write(const std::filesystem::path& file, std::ostream& err) const;
};

} // namespace app
