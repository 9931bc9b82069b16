#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

enum class Mode {
    Play,     // no arguments: the game in its window (headless on the main menu without one)
    Headless, // --headless: one scene for a fixed number of frames
    Settings, // `settings ...`: the saved-settings tool
    Help,     // --help
    Replay,   // --replay FILE: a recorded run played back headless
    Bake,     // `bake ...`: the navigation meshes baked beside the scenes
};

struct WindowSize {
    int width = 1280;
    int height = 720;
};

struct SafeInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What the command line asked for, checked: every number is in range and no two flags conflict.
struct Options {
    Mode mode = Mode::Play;
    // A build-list name, a build index, or a scene file (ends in .json or holds a '/').
    std::string scene;
    std::optional<int> level;
    std::optional<int> frames;
    std::optional<double> seconds;
    // Fixed frame rate; without it each frame lasts 1 / the clock's target frame rate.
    std::optional<int> fps;
    // Empty: the default data directory.
    std::filesystem::path dataDir;
    std::filesystem::path scenario;
    std::filesystem::path dump;
    // With `dump`: one snapshot every N frames, one JSON line each, instead of one at the end.
    std::optional<int> dumpEvery;
    // JSON lines of what happens during the run, in order.
    std::filesystem::path trace;
    // Play mode: the PNG the window writes after `frames` frames.
    std::filesystem::path screenshot;
    // Play mode: the window's size in pixels (--size WxH); unset: 1280 x 720.
    std::optional<WindowSize> windowSize;
    // Play mode: the edges the phone keeps for itself (--safe-area L,T,R,B in pixels).
    std::optional<SafeInsets> safeArea;
    // --record: where the run's inputs are written; --replay: the recording to play back.
    std::filesystem::path record;
    std::filesystem::path replay;
    // Print a hash of the world state after every N frames.
    std::optional<int> hashEvery;
    // --debug-log: debug lines are written too.
    bool debugLog = false;
    // The simulation's random seed; without it the engine's fixed default.
    std::optional<uint64_t> seed;
    // The words after `settings`, for the settings tool.
    std::vector<std::string> settingsArgs;
    // The words after `bake`.
    std::vector<std::string> bakeArgs;
};

struct ParsedCommandLine {
    std::optional<Options> options;
    // What is wrong when `options` is empty.
    std::string error;
};

// `args` are the words after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

const char* usageText();

// The whole program: parses, then runs the asked-for mode. Returns the exit code: 0 success,
// 1 a result could not be written, 2 wrong usage (usage text on `err`), 3 a bad scene or scenario file.
int runCommandLine(const std::vector<std::string>& args, const char* argv0, std::ostream& out,
                   std::ostream& err);

} // namespace app
