#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace app {

struct WindowedGameOptions {
    // The folder with scenes/build.json, scenes/ and templates/.
    std::filesystem::path dataRoot;
    // The saved settings and formshift.log.
    std::filesystem::path dataDir;
    // When set, the back buffer is written to this PNG after `frames` frames and the game ends.
    std::filesystem::path screenshot;
    // Ends the game after this many frames; unset: runs until closed or quit.
    std::optional<int> frames;
};

// The game in a window: a resizable 1280 x 720 SDL window with a GL 3.3 core context, the first
// scene of the build list, one world tick per drawn frame on real elapsed time, paced to the
// game's target frame rate.
class WindowedGame {
public:
    explicit WindowedGame(WindowedGameOptions options) : options_(std::move(options)) {}

    // The exit code once the game ends, or none when no window or GL context could be made (the
    // reason is on `err`), so that the caller can go on without one.
    std::optional<int> run(std::ostream& err);

private:
    WindowedGameOptions options_;
};

} // namespace app
