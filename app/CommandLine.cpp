#include "CommandLine.h"

#include "DataDirectory.h"
#include "DataRoot.h"
#include "HeadlessRunner.h"
#include "ReplayRunner.h"
#include "SettingsCommand.h"
#ifdef FORMSHIFT_HAS_WINDOW
#include "window/WindowedGame.h"
#endif

#include <charconv>
#include <cmath>
#include <set>

namespace app {
namespace {

// Long enough for any real run, short enough that seconds x 60 fps stays a valid frame count.
constexpr double maximumSeconds = 1e6;

constexpr const char* usage =
    "usage: formshift [--data-dir DIR]\n"
    "       formshift --screenshot FILE [--frames N] [--data-dir DIR]\n"
    "       formshift --headless --scene SCENE [--level N] [--frames N | --seconds S] [--fps 30|60]\n"
    "                 [--data-dir DIR] [--scenario FILE] [--dump FILE] [--record FILE] [--seed N]\n"
    "                 [--hash-every N]\n"
    "       formshift --replay FILE [--hash-every N] [--dump FILE]\n"
    "       formshift settings [--data-dir DIR] COMMAND ...   (see formshift settings --help)\n"
    "       formshift --help\n"
    "\n"
    "Without arguments the game starts. With --headless it runs one scene without a window for a\n"
    "fixed number of frames and prints the debug log to standard output.\n"
    "\n"
    "window options:\n"
    "  --screenshot FILE write the picture to FILE (PNG) after --frames frames (default 30), then end\n"
    "  --frames N        with --screenshot: the frame to take it after\n"
    "\n"
    "headless options:\n"
    "  --scene SCENE     a build-list name, a build index, or a scene file (.json or a path)\n"
    "  --level N         store N as the current level, as the level selection does, before loading\n"
    "  --frames N        run N frames (N >= 1)\n"
    "  --seconds S       run for S seconds (S > 0); without --frames or --seconds: 10 seconds\n"
    "  --fps 30|60       frame rate; default: the game's target frame rate, read every frame\n"
    "  --data-dir DIR    keep the saved settings and formshift.log in DIR\n"
    "                    (default: $XDG_DATA_HOME/formshift or ~/.local/share/formshift)\n"
    "  --scenario FILE   run the timed steps of FILE (a JSON array) during the run\n"
    "  --dump FILE       write a JSON snapshot of the scene to FILE at the end\n"
    "  --record FILE     write every input of the run, with its frame, to FILE\n"
    "  --seed N          seed the simulation's random numbers with N (default: a fixed seed)\n"
    "  --hash-every N    print \"[hash] frame F H\", a hash of the world state, after every N frames\n"
    "\n"
    "replay options:\n"
    "  --replay FILE     play a recording back headless (its own scene, settings, seed and frame\n"
    "                    times; the saved settings are not touched) and print the final hash\n"
    "\n"
    "exit codes: 0 done, 1 a result could not be written, 2 wrong usage,\n"
    "            3 a scene, build list, template or scenario file cannot be used\n";

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

const std::set<std::string, std::less<>> valueFlags{
    "--scene", "--level",      "--frames", "--seconds", "--fps",        "--data-dir", "--scenario",
    "--dump",  "--screenshot", "--record", "--replay",  "--hash-every", "--seed"};

// How many frames the window shows before a screenshot when --frames is not given.
constexpr int defaultScreenshotFrames = 30;

// Returns an empty string when `value` suits `flag` (and stores it), else what is wrong.
std::string takeValue(const std::string& flag, const std::string& value, Options& options) {
    if (flag == "--scene" || flag == "--data-dir" || flag == "--scenario" || flag == "--dump" ||
        flag == "--screenshot" || flag == "--record" || flag == "--replay") {
        if (value.empty()) return flag + " needs a non-empty value";
        if (flag == "--record") options.record = value;
        if (flag == "--replay") options.replay = value;
        if (flag == "--screenshot") options.screenshot = value;
        if (flag == "--scene") options.scene = value;
        if (flag == "--data-dir") options.dataDir = value;
        if (flag == "--scenario") options.scenario = value;
        if (flag == "--dump") options.dump = value;
        return {};
    }
    if (flag == "--level") {
        options.level = parseInt(value);
        return options.level ? "" : "--level needs a whole number, got '" + value + "'";
    }
    if (flag == "--frames") {
        options.frames = parseInt(value);
        if (!options.frames || *options.frames < 1)
            return "--frames needs a whole number of at least 1, got '" + value + "'";
        return {};
    }
    if (flag == "--hash-every") {
        options.hashEvery = parseInt(value);
        if (!options.hashEvery || *options.hashEvery < 1)
            return "--hash-every needs a whole number of at least 1, got '" + value + "'";
        return {};
    }
    if (flag == "--seed") {
        uint64_t seed = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, seed, 10);
        if (error != std::errc() || stop != end)
            return "--seed needs a whole number of at least 0, got '" + value + "'";
        options.seed = seed;
        return {};
    }
    if (flag == "--fps") {
        options.fps = parseInt(value);
        if (!options.fps || (*options.fps != 30 && *options.fps != 60))
            return "--fps must be 30 or 60, got '" + value + "'";
        return {};
    }
    options.seconds = parseNumber(value);
    if (!options.seconds || *options.seconds <= 0.0 || *options.seconds > maximumSeconds)
        return "--seconds needs a number above 0 and at most 1000000, got '" + value + "'";
    return {};
}

ParsedCommandLine failure(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

} // namespace

const char* usageText() {
    return usage;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    Options options;
    if (!args.empty() && args[0] == "settings") {
        options.mode = Mode::Settings;
        options.settingsArgs.assign(args.begin() + 1, args.end());
        return {options, {}};
    }
    bool headless = false;
    std::set<std::string, std::less<>> seen;
    const auto replayOptions = [&]() -> ParsedCommandLine {
        for (const std::string& flag : seen)
            if (flag != "--replay" && flag != "--hash-every" && flag != "--dump")
                return failure(flag + " is not used with --replay (the recording gives the run)");
        options.mode = Mode::Replay;
        return {options, {}};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            options.mode = Mode::Help;
            return {options, {}};
        }
        if (!arg.starts_with("-")) {
            if (i == 0) return failure("unknown command '" + arg + "'");
            return failure("unexpected argument '" + arg + "'");
        }
        if (arg != "--headless" && !valueFlags.contains(arg)) return failure("unknown option '" + arg + "'");
        if (!seen.insert(arg).second) return failure(arg + " given more than once");
        if (arg == "--headless") {
            headless = true;
            continue;
        }
        // A following flag is not a value: `--scene --frames 3` lacks the scene.
        if (i + 1 == args.size() || args[i + 1].starts_with("--")) return failure(arg + " needs a value");
        if (std::string problem = takeValue(arg, args[++i], options); !problem.empty())
            return failure(std::move(problem));
    }
    if (seen.contains("--replay")) return replayOptions();
    if (!headless) {
        const bool screenshot = seen.contains("--screenshot");
        for (const std::string& flag : seen)
            if (flag != "--data-dir" && flag != "--screenshot" && !(screenshot && flag == "--frames"))
                return failure(flag + " is only used with --headless");
        if (screenshot && !options.frames) options.frames = defaultScreenshotFrames;
        options.mode = Mode::Play;
        return {options, {}};
    }
    options.mode = Mode::Headless;
    if (seen.contains("--screenshot")) return failure("--screenshot is only used without --headless");
    if (options.scene.empty()) return failure("--headless needs --scene");
    if (options.frames && options.seconds) return failure("give --frames or --seconds, not both");
    return {options, {}};
}

int runCommandLine(const std::vector<std::string>& args, const char* argv0, std::ostream& out,
                   std::ostream& err) {
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.options) {
        err << "formshift: " << parsed.error << "\n" << usage;
        return 2;
    }
    Options& options = *parsed.options;
    switch (options.mode) {
    case Mode::Help:
        out << usage;
        return 0;
    case Mode::Settings:
        return runSettingsCommand(options.settingsArgs, out, err);
    case Mode::Play: {
#ifdef FORMSHIFT_HAS_WINDOW
        WindowedGameOptions window;
        window.dataRoot = findDataRoot(argv0);
        window.dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
        window.screenshot = options.screenshot;
        window.frames = options.frames;
        if (const std::optional<int> code = WindowedGame(std::move(window)).run(err)) return *code;
        if (!options.screenshot.empty()) {
            err << "formshift: no screenshot without a window\n";
            return 1;
        }
        err << "formshift: running the main menu (scene 0) headless for 10 seconds instead\n";
#else
        if (!options.screenshot.empty()) {
            err << "formshift: this build has no window, so no screenshot\n";
            return 1;
        }
        // Built without a window, playing runs the first scene of the build list for a while.
        err << "formshift: the windowed front end is not built yet; running the main menu (scene 0) headless "
               "for 10 seconds\n";
#endif
        options.scene = "0";
        options.frames.reset();
        break;
    }
    case Mode::Headless:
        break;
    case Mode::Replay:
        return ReplayRunner(options.replay, options.hashEvery, options.dump, findDataRoot(argv0)).run(err);
    }
    return HeadlessRunner(options, findDataRoot(argv0)).run(err);
}

} // namespace app
