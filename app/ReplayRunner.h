#pragma once

#include "GameSession.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

namespace app {

class InputRecording;

// Plays a recorded run back without a window: the same scene, settings, seed, frame times and inputs,
// printing "[hash] frame N H" after every `hashEvery` frames and after the last one. The replay works
// on a store of its own in memory, so it never touches the player's saved progress, and opens no links.
class ReplayRunner {
public:
    ReplayRunner(std::filesystem::path recording, std::optional<int> hashEvery, std::filesystem::path dump,
                 std::filesystem::path dataRoot);

    // The headless run's exit codes (said on `err`): 0 done, 1 the dump or a recorded dump step could not
    // be written, 3 the recording or its scene cannot be used, or a recorded step cannot do what it says.
    int run(std::ostream& err);

private:
    GameSessionOptions sessionOptions(const InputRecording& recording) const;

    std::filesystem::path recording_;
    std::optional<int> hashEvery_;
    std::filesystem::path dump_;
    std::filesystem::path dataRoot_;
};

} // namespace app
