#pragma once

#include "../CommandLine.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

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
    // The scene to start with (a build-list name or index, or a scene file); empty: the first one.
    std::string scene;
    // Stored as the current level before the scene loads, as the level selection does.
    std::optional<int> level;
    // Timed steps played during the run, as in a headless run.
    std::filesystem::path scenario;
    // A fixed frame rate; unset: the game's target frame rate.
    std::optional<int> fps;
    WindowSize size;
    SafeInsets safeArea;
};

// The game in a window: a resizable, high-DPI SDL window with a GL 3.3 core context, the chosen
// scene, one world tick per drawn frame, paced to the game's target frame rate. Frames last their
// real elapsed time, except when a screenshot is taken: then each lasts one step of the frame rate,
// so the picture shows the same moment every time.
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
