/*
 * Checks the program's arguments and starts the mode they ask for. parseCommandLine() passes the
 * words after `settings` or `bake` on unread; otherwise it walks the flags once, storing values
 * through takeValue(), and then applies the rules that involve several flags: replay first, then
 * the recording's file, then window or headless. It returns either options or an error text, never
 * both. runCommandLine() prints that error with the usage text or hands the options to the mode's
 * runner; a game that finds no window to play in may go on to the headless runner.
 */
#include "CommandLine.h"

#include "BakeCommand.h"
#include "DataDirectory.h"
#include "DataRoot.h"
#include "HeadlessRunner.h"
#include "ReplayRunner.h"
#include "SettingsCommand.h"
#ifdef FORMSHIFT_HAS_WINDOW
#include "window/WindowedGame.h"
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace app {
namespace {

// Long enough for any real run, short enough that seconds x 60 fps stays a valid frame count.
constexpr double maximumSeconds = 1e6;

// The defaults quoted here are typed out by hand: 30 frames is defaultScreenshotFrames and
// 1280x720 comes from WindowSize, so a change to either has to be made here too.
constexpr const char* usage =
    "usage: formshift [--data-dir DIR] [--size WxH] [--safe-area L,T,R,B] [--scene SCENE] [--level N]\n"
    "                 [--scenario FILE] [--fps 30|60] [--record FILE [--frames N]] [--seed N]\n"
    "                 [--hash-every N]\n"
    "       formshift --screenshot FILE [--frames N] [window options]\n"
    "       formshift --headless --scene SCENE [--level N] [--frames N | --seconds S] [--fps 30|60]\n"
    "                 [--data-dir DIR] [--scenario FILE] [--dump FILE [--dump-every N]]\n"
    "                 [--trace FILE] [--record FILE] [--seed N] [--hash-every N] [--debug-log]\n"
    "       formshift --replay FILE [--hash-every N] [--dump FILE]\n"
    "       formshift settings [--data-dir DIR] COMMAND ...   (see formshift settings --help)\n"
    "       formshift bake [--check] [SCENE ...]   (see formshift bake --help)\n"
    "       formshift --help\n"
    "\n"
    "Without arguments the game starts. With --headless it runs one scene without a window for a\n"
    "fixed number of frames and prints the debug log to standard output.\n"
    "\n"
    "window options:\n"
    "  --screenshot FILE write the picture to FILE (PNG) after --frames frames (default 30), then end;\n"
    "                    the frames then last 1 / the frame rate each, whatever the clock says\n"
    "  --frames N        with --screenshot: the frame to take it after; with --record: end the game\n"
    "                    after N frames\n"
    "  --size WxH        the window's size in pixels (default 1280x720)\n"
    "  --safe-area L,T,R,B  pixels at each edge kept clear of the controls (a phone's notch, rounded\n"
    "                    corners); default none\n"
    "  --record FILE     write every input of the run, with its frame, to FILE when the game ends\n"
    "                    (closed, quit, or after --frames); the world then runs at a fixed step,\n"
    "                    one frame of the frame rate per drawn frame, so --replay FILE plays it again\n"
    "  --scene, --level, --scenario, --fps, --data-dir, --seed, --hash-every  as for --headless\n"
    "                    (the hash lines go to the log)\n"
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
    "  --dump-every N    with --dump: write a snapshot after every N frames instead, one JSON line\n"
    "                    each (the first before the first frame, the last at the end)\n"
    "  --trace FILE      write what happens (log lines, loads, messages, calls, objects, physics\n"
    "                    events, tweens, ads, links) to FILE as JSON lines, in order\n"
    "  --record FILE     write every input of the run, with its frame, to FILE\n"
    "  --seed N          seed the simulation's random numbers with N (default: a fixed seed)\n"
    "  --hash-every N    print \"[hash] frame F H\", a hash of the world state, after every N frames\n"
    "  --debug-log       write the debug lines as well (what behaviours note every step)\n"
    "\n"
    "replay options:\n"
    "  --replay FILE     play a recording back headless (its own scene, settings, seed and frame\n"
    "                    times; the saved settings are not touched) and print the final hash\n"
    "\n"
    "exit codes: 0 done, 1 a result could not be written, 2 wrong usage,\n"
    "            3 a scene, build list, template or scenario file cannot be used\n";

// The whole text has to be the number: "30" gives 30, while "30fps", "+30" and 3000000000, which
// is too large for an int, give nothing. Negative numbers pass, so callers check the range
// themselves.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A decimal number as from_chars reads one (digits, a point, an exponent; no '+', space or hex). strtod
// does the reading: the browser build's standard library has no floating-point from_chars.
std::optional<double> parseNumber(const std::string& text) {
    // strtod alone would also take leading spaces, "0x10", "inf" and "nan"; the character list
    // keeps them out. A '+' has to be in the list for exponents such as "1e+3", which is why a
    // leading one is refused separately.
    const bool decimal = text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    if (text.empty() || !decimal || text.front() == '+') return std::nullopt;
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &stop);
    // Catches what the character list lets through: "1e999" is out of range, and for "1-2" or
    // "1.5e" the reading stops before the end of the text.
    if (errno == ERANGE || stop != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The flags that take the next word as their value. `--headless`, `--debug-log` and `--help` stand
// alone and are handled in parseCommandLine() itself.
const std::set<std::string, std::less<>> valueFlags{
    "--scene",    "--level",  "--frames",     "--seconds",    "--fps",       "--data-dir",
    "--scenario", "--dump",   "--screenshot", "--size",       "--safe-area", "--dump-every",
    "--trace",    "--record", "--replay",     "--hash-every", "--seed"};

// The flags the window takes as well as the headless runner.
const std::set<std::string, std::less<>> windowFlags{
    "--data-dir", "--screenshot", "--scene",  "--level", "--scenario",  "--fps",
    "--size",     "--safe-area",  "--record", "--seed",  "--hash-every"};

// The files a run reads or writes besides its recording.
std::string sameFileAsRecord(const Options& options) {
    // An empty path means that the flag was not given, so without a recording there is nothing to
    // clash with.
    if (options.record.empty()) return {};
    namespace fs = std::filesystem;
    // Makes different spellings of one file comparable: "out/../run.rec" and "run.rec" come out
    // the same. weakly_canonical also follows symbolic links in the part of the path that exists,
    // so a file not yet written is no error; if it fails, the normalized absolute path is used.
    const auto canonical = [](const fs::path& file) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(file, ec).lexically_normal();
        const fs::path full = fs::weakly_canonical(absolute, ec);
        return ec ? absolute : full;
    };
    const fs::path record = canonical(options.record);
    // `--replay` is not in the list because parseCommandLine() deals with a replay, and refuses
    // `--record` beside it, before this check runs.
    const std::pair<const char*, const fs::path*> others[] = {{"--scenario", &options.scenario},
                                                              {"--dump", &options.dump},
                                                              {"--trace", &options.trace},
                                                              {"--screenshot", &options.screenshot}};
    for (const auto& [flag, file] : others)
        if (!file->empty() && canonical(*file) == record)
            return std::string("--record and ") + flag + " name the same file (" + options.record.string() +
                   ")";
    return {};
}

// Keeps the largest texture and window sizes drivers take.
constexpr int largestWindowSide = 16384;

// "W" "x" "H", each side 1 ... largestWindowSide.
std::optional<WindowSize> parseWindowSize(const std::string& text) {
    // Cuts at the first 'x': "1280x720" splits into "1280" and "720". A second 'x' stays in the
    // height, as in "1x2x3", and parseInt() then refuses "2x3".
    const size_t cut = text.find('x');
    if (cut == std::string::npos) return std::nullopt;
    const std::optional<int> width = parseInt(text.substr(0, cut));
    const std::optional<int> height = parseInt(text.substr(cut + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > largestWindowSide ||
        *height > largestWindowSide)
        return std::nullopt;
    return WindowSize{*width, *height};
}

// Four whole numbers of pixels, 0 ... largestWindowSide, split by commas.
std::optional<SafeInsets> parseSafeInsets(const std::string& text) {
    int sides[4] = {};
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma, the fourth at the end of the text. For
        // "0,44,0,34" the pieces start at 0, 2, 5 and 7. A fifth number would leave a comma in the
        // last piece, which parseInt() refuses, as it does an empty piece.
        const size_t cut = i < 3 ? text.find(',', from) : text.size();
        if (cut == std::string::npos) return std::nullopt;
        const std::optional<int> value = parseInt(text.substr(from, cut - from));
        if (!value || *value < 0 || *value > largestWindowSide) return std::nullopt;
        sides[i] = *value;
        from = cut + 1;
    }
    if (from != text.size() + 1) return std::nullopt;
    return SafeInsets{sides[0], sides[1], sides[2], sides[3]};
}

// The interface is laid out on a reference canvas scaled to fit the screen, with its controls kept
// at their distance from the edges of the safe area (engine::Canvas's defaults: 1280 x 720 units,
// controls at least 84 units each way). A safe area smaller than the canvas brings the controls at
// opposite edges closer by what it lacks; the shipped screens' closest such neighbours touch after
// 46 units, so the safe area may lack at most half a control's minimum size on each axis.
constexpr float referenceCanvasWidth = 1280.f;
constexpr float referenceCanvasHeight = 720.f;
constexpr float minimumTouchSize = 84.f;
// 42 units, which stays below the 46 after which the closest neighbours touch.
constexpr float safeAreaShortfall = minimumTouchSize / 2.f;

// Returns an empty string when the insets leave the controls room on a window of `size`, else why not.
std::string safeAreaProblem(const SafeInsets& insets, const WindowSize& size) {
    // The smaller ratio is the scale at which the whole canvas fits. A 2400x1080 window gives
    // min(1.875, 1.5) = 1.5 and so needs (1280 - 42) x 1.5 = 1857 by (720 - 42) x 1.5 = 1017
    // pixels, which leaves up to 543 pixels for the left and right insets together and 63 for top
    // and bottom.
    const float scale = std::min(static_cast<float>(size.width) / referenceCanvasWidth,
                                 static_cast<float>(size.height) / referenceCanvasHeight);
    // Rounded up, so that a fraction of a pixel counts as a whole one needed.
    const int needWidth = static_cast<int>(std::ceil((referenceCanvasWidth - safeAreaShortfall) * scale));
    const int needHeight = static_cast<int>(std::ceil((referenceCanvasHeight - safeAreaShortfall) * scale));
    // The insets are each checked on their own and can add up to more than the window; the clamp
    // keeps a negative size out of the message.
    const int width = std::max(size.width - insets.left - insets.right, 0);
    const int height = std::max(size.height - insets.top - insets.bottom, 0);
    if (width >= needWidth && height >= needHeight) return {};
    return "--safe-area " + std::to_string(insets.left) + "," + std::to_string(insets.top) + "," +
           std::to_string(insets.right) + "," + std::to_string(insets.bottom) + " leaves " +
           std::to_string(width) + "x" + std::to_string(height) + " pixels of the " +
           std::to_string(size.width) + "x" + std::to_string(size.height) +
           " window; its controls need at least " + std::to_string(needWidth) + "x" +
           std::to_string(needHeight);
}

// How many frames the window shows before a screenshot when --frames is not given.
constexpr int defaultScreenshotFrames = 30;

// Returns an empty string when `value` suits `flag` (and stores it), else what is wrong.
std::string takeValue(const std::string& flag, const std::string& value, Options& options) {
    if (flag == "--scene" || flag == "--data-dir" || flag == "--scenario" || flag == "--dump" ||
        flag == "--screenshot" || flag == "--trace" || flag == "--record" || flag == "--replay") {
        // Elsewhere an empty path or scene means that the flag was not given, so an empty value
        // would pass for a missing flag.
        if (value.empty()) return flag + " needs a non-empty value";
        if (flag == "--record") options.record = value;
        if (flag == "--replay") options.replay = value;
        if (flag == "--screenshot") options.screenshot = value;
        if (flag == "--scene") options.scene = value;
        if (flag == "--data-dir") options.dataDir = value;
        if (flag == "--scenario") options.scenario = value;
        if (flag == "--dump") options.dump = value;
        if (flag == "--trace") options.trace = value;
        return {};
    }
    if (flag == "--size") {
        options.windowSize = parseWindowSize(value);
        // The 16384 in the message is largestWindowSide written out and has to change with it.
        return options.windowSize
                   ? ""
                   : "--size needs WIDTHxHEIGHT in pixels (1 to 16384 each), got '" + value + "'";
    }
    if (flag == "--safe-area") {
        options.safeArea = parseSafeInsets(value);
        return options.safeArea ? ""
                                : "--safe-area needs LEFT,TOP,RIGHT,BOTTOM in pixels, got '" + value + "'";
    }
    if (flag == "--level") {
        options.level = parseInt(value);
        return options.level ? "" : "--level needs a whole number, got '" + value + "'";
    }
    if (flag == "--frames") {
        // The value is stored before its range is checked, as in several branches below. That does
        // no harm because parseCommandLine() drops the whole Options when an error text comes
        // back.
        options.frames = parseInt(value);
        if (!options.frames || *options.frames < 1)
            return "--frames needs a whole number of at least 1, got '" + value + "'";
        return {};
    }
    if (flag == "--dump-every") {
        options.dumpEvery = parseInt(value);
        if (!options.dumpEvery || *options.dumpEvery < 1)
            return "--dump-every needs a whole number of frames, at least 1, got '" + value + "'";
        return {};
    }
    if (flag == "--hash-every") {
        options.hashEvery = parseInt(value);
        if (!options.hashEvery || *options.hashEvery < 1)
            return "--hash-every needs a whole number of at least 1, got '" + value + "'";
        return {};
    }
    if (flag == "--seed") {
        // Read as an unsigned 64-bit number rather than through parseInt(), so seeds above the int
        // range work. from_chars takes no minus sign for an unsigned type, so "-1" is an error,
        // and so is an empty value.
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
    // Whatever was not handled above is taken to be `--seconds`. A flag added to valueFlags needs
    // its own branch before this line, or its value would be read as a number of seconds.
    options.seconds = parseNumber(value);
    // parseNumber() accepts zero and negative numbers, hence the lower bound. At the upper one,
    // 1000000 seconds x 60 frames makes 60000000 frames, which fits a 32-bit int.
    if (!options.seconds || *options.seconds <= 0.0 || *options.seconds > maximumSeconds)
        return "--seconds needs a number above 0 and at most 1000000, got '" + value + "'";
    return {};
}

// The empty `options` is what marks a failure; runCommandLine() tests that and not the text.
ParsedCommandLine failure(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

} // namespace

const char* usageText() {
    return usage;
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    Options options;
    // Only the first word can name a subcommand. The words after it are not checked here, so
    // `settings --help` reaches the settings tool and does not print the main usage text.
    if (!args.empty() && args[0] == "settings") {
        options.mode = Mode::Settings;
        options.settingsArgs.assign(args.begin() + 1, args.end());
        return {options, {}};
    }
    if (!args.empty() && args[0] == "bake") {
        options.mode = Mode::Bake;
        options.bakeArgs.assign(args.begin() + 1, args.end());
        return {options, {}};
    }
    bool headless = false;
    // Serves to refuse repeated flags during the loop and to check combinations after it. The set
    // is sorted, so when several flags don't fit the mode, the alphabetically first is the one
    // reported.
    std::set<std::string, std::less<>> seen;
    // Called only after the loop, when `seen` is complete. It names the flags that are allowed, so
    // a newly added flag is refused with `--replay` until it is listed here.
    const auto replayOptions = [&]() -> ParsedCommandLine {
        for (const std::string& flag : seen)
            if (flag != "--replay" && flag != "--hash-every" && flag != "--dump")
                return failure(flag + " is not used with --replay (the recording gives the run)");
        options.mode = Mode::Replay;
        return {options, {}};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Ends the parsing at once: whatever follows is not looked at, but an error before it is
        // reported first. `--help --nope` prints the usage text, `--nope --help` fails.
        if (arg == "--help") {
            options.mode = Mode::Help;
            return {options, {}};
        }
        // Values are consumed together with their flag below, so a plain word that turns up here
        // belongs to none. In first place it is most likely a mistyped command, hence the
        // different message.
        if (!arg.starts_with("-")) {
            if (i == 0) return failure("unknown command '" + arg + "'");
            return failure("unexpected argument '" + arg + "'");
        }
        if (arg != "--headless" && arg != "--debug-log" && !valueFlags.contains(arg))
            return failure("unknown option '" + arg + "'");
        // insert() reports false for a flag already present, so `--seed 1 --seed 2` is an error
        // and not a silent choice of the last.
        if (!seen.insert(arg).second) return failure(arg + " given more than once");
        if (arg == "--headless") {
            headless = true;
            continue;
        }
        if (arg == "--debug-log") {
            options.debugLog = true;
            continue;
        }
        // A following flag is not a value: `--scene --frames 3` lacks the scene.
        if (i + 1 == args.size() || args[i + 1].starts_with("--")) return failure(arg + " needs a value");
        // The increment steps over the value so that the loop does not read it as an argument.
        // Only a leading "--" marks a flag, so a negative value, as in `--level -1`, gets through
        // to takeValue().
        if (std::string problem = takeValue(arg, args[++i], options); !problem.empty())
            return failure(std::move(problem));
    }
    // Has to come before the window rules: a replay needs no `--headless`, and windowFlags does
    // not hold `--replay`, so it would be refused there.
    if (seen.contains("--replay")) return replayOptions();
    // Done before windowed and headless runs part, since both can record.
    if (std::string problem = sameFileAsRecord(options); !problem.empty()) return failure(std::move(problem));
    if (!headless) {
        const bool screenshot = seen.contains("--screenshot");
        // A windowed run ends after a number of frames only when it leaves a picture or a recording.
        const bool bounded = screenshot || seen.contains("--record");
        // `--frames` is left out of windowFlags because it depends on the others: `--frames 100`
        // alone is refused, `--record FILE --frames 100` is accepted.
        for (const std::string& flag : seen)
            if (!windowFlags.contains(flag) && !(bounded && flag == "--frames"))
                return failure(flag + " is only used with --headless");
        // Only a screenshot gets a default. A recording without `--frames` keeps `frames` empty
        // and has no frame limit.
        if (screenshot && !options.frames) options.frames = defaultScreenshotFrames;
        // Checked here and not in takeValue() because `--size` may come after `--safe-area`.
        // Without `--size` the insets are measured against WindowSize's default of 1280x720.
        if (options.safeArea)
            if (std::string problem =
                    safeAreaProblem(*options.safeArea, options.windowSize.value_or(WindowSize{}));
                !problem.empty())
                return failure(std::move(problem));
        options.mode = Mode::Play;
        return {options, {}};
    }
    options.mode = Mode::Headless;
    // These are the flags in windowFlags that a headless run has no use for; the others there work
    // in both modes.
    for (const char* flag : {"--screenshot", "--size", "--safe-area"})
        if (seen.contains(flag)) return failure(std::string(flag) + " is only used without --headless");
    if (options.scene.empty()) return failure("--headless needs --scene");
    // Both set the length of the run, so together they could contradict each other. Giving neither
    // is fine and leaves the default length.
    if (options.frames && options.seconds) return failure("give --frames or --seconds, not both");
    if (options.dumpEvery && options.dump.empty()) return failure("--dump-every needs --dump FILE");
    return {options, {}};
}

int runCommandLine(const std::vector<std::string>& args, const char* argv0, std::ostream& out,
                   std::ostream& err) {
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.options) {
        err << "formshift: " << parsed.error << "\n" << usage;
        return 2;
    }
    // A reference and not a copy for reading only: the Play case changes the scene and the frames
    // before the headless runner gets them.
    Options& options = *parsed.options;
    // Headless leaves the switch for the HeadlessRunner at the end, and so does Play when there is
    // no window; the other modes return from their case.
    switch (options.mode) {
    case Mode::Help:
        out << usage;
        return 0;
    case Mode::Settings:
        return runSettingsCommand(options.settingsArgs, out, err);
    case Mode::Bake:
        return runBakeCommand(options.bakeArgs, findDataRoot(argv0), out, err);
    case Mode::Play: {
#ifdef FORMSHIFT_HAS_WINDOW
        WindowedGameOptions window;
        window.dataRoot = findDataRoot(argv0);
        window.dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
        window.screenshot = options.screenshot;
        window.frames = options.frames;
        window.scene = options.scene;
        window.level = options.level;
        window.scenario = options.scenario;
        window.fps = options.fps;
        window.record = options.record;
        window.seed = options.seed;
        window.hashEvery = options.hashEvery;
        // The size and the safe area are set only when given, so that otherwise the defaults of
        // WindowedGameOptions stay in force.
        if (options.windowSize) window.size = *options.windowSize;
        if (options.safeArea) window.safeArea = *options.safeArea;
        // A code means that the windowed game ran and its result is the program's. An empty result
        // means there was no window, and the lines below decide what to do instead.
        if (const std::optional<int> code = WindowedGame(std::move(window)).run(err)) return *code;
        if (!options.screenshot.empty()) {
            err << "formshift: no screenshot without a window\n";
            return 1;
        }
        if (!options.record.empty()) {
            err << "formshift: no window to record in, so nothing was recorded (--headless records without "
                   "one)\n";
            return 1;
        }
        err << "formshift: running the main menu (scene 0) headless for 10 seconds instead\n";
#else
        // The same two refusals as in a build with a window, for the same reason; only the wording
        // differs.
        if (!options.screenshot.empty()) {
            err << "formshift: this build has no window, so no screenshot\n";
            return 1;
        }
        if (!options.record.empty()) {
            err << "formshift: this build has no window to record in (--headless records without one)\n";
            return 1;
        }
        // Built without a window, playing runs the first scene of the build list for a while.
        err << "formshift: the windowed front end is not built yet; running the main menu (scene 0) headless "
               "for 10 seconds\n";
#endif
        // Index 0 is the first scene of the build list and replaces any `--scene` given. With no
        // frames set the headless runner uses its default length, while options such as `--level`,
        // `--seed` and `--fps` are passed on as they were given.
        options.scene = "0";
        options.frames.reset();
        break;
    }
    case Mode::Headless:
        break;
    case Mode::Replay:
        // Takes just the three options that replayOptions lets through; scene, seed and frame
        // times come from the recording.
        return ReplayRunner(options.replay, options.hashEvery, options.dump, findDataRoot(argv0)).run(err);
    }
    return HeadlessRunner(options, findDataRoot(argv0)).run(err);
}

} // namespace app
