#pragma once

#include "Scenario.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace engine {
class World;
}

namespace app {

class InputRecording;

// A recording's inputs ready to act at their frames: the window's own, and scenario steps.
class ReplayInputs {
public:
    // Throws engine::SceneError naming the input's place in the recording (`file`).
    ReplayInputs(const InputRecording& recording, std::string file);

    // Plays the inputs that came at the start of frame `frame`, in the order they came. A step that
    // cannot do what it says throws engine::SceneError naming its place in the recording.
    void playDue(engine::World& world, uint64_t frame);
    // Dump steps whose file could not be written (each logged as an error).
    size_t failedDumps() const;

private:
    struct Ready {
        uint64_t frame = 0;
        size_t index = 0; // in the recording's inputs
        std::variant<nlohmann::json, Scenario> action;
    };

    std::string file_;
    std::vector<Ready> inputs_;
    size_t next_ = 0;
};

} // namespace app
