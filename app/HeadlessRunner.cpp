#include "HeadlessRunner.h"

#include "DataDirectory.h"
#include "DumpFile.h"
#include "InputRecorder.h"
#include "Scenario.h"
#include "StartingLevel.h"
#include "TraceFile.h"
#include "WorldHash.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace app {
namespace {

// Installs a link opener for the run and puts the system one back afterwards.
class LinkOpenerScope {
public:
    explicit LinkOpenerScope(engine::SystemLinks::Opener opener) {
        engine::SystemLinks::setOpener(std::move(opener));
    }
    ~LinkOpenerScope() { engine::SystemLinks::setOpener({}); }
    LinkOpenerScope(const LinkOpenerScope&) = delete;
    LinkOpenerScope& operator=(const LinkOpenerScope&) = delete;
};

} // namespace

namespace {

namespace fs = std::filesystem;
using engine::Log;

// Puts the debug log back as it was before the run (console on standard error, no file).
struct LogRedirect {
    LogRedirect(const fs::path& file, bool debug) {
        Log::setConsole(Log::Console::StandardOutput);
        engine::DebugLog::setOn(debug);
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (!Log::openFile(file)) Log::warning("cannot open the log file " + file.string());
    }
    ~LogRedirect() {
        Log::closeFile();
        Log::setConsole(Log::Console::StandardError);
        engine::DebugLog::setOn(false);
    }
    LogRedirect(const LogRedirect&) = delete;
    LogRedirect& operator=(const LogRedirect&) = delete;
};

std::optional<int> buildIndexOf(const std::string& scene) {
    int value = 0;
    const char* end = scene.data() + scene.size();
    const auto [stop, error] = std::from_chars(scene.data(), end, value, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

void loadScene(engine::World& world, const std::string& scene) {
    if (const std::optional<int> index = buildIndexOf(scene))
        world.scenes().loadNow(*index);
    else if (scene.ends_with(".json") || scene.find('/') != std::string::npos)
        world.scenes().loadFileNow(scene);
    else
        world.scenes().loadNow(scene);
}

int frameRateOf(const engine::World& world) {
    const int rate = world.clock().targetFrameRate();
    return rate > 0 ? rate : 30;
}

bool reportDumpFailure(const fs::path& file, const std::string& reason, std::ostream& err) {
    if (reason.empty()) return true;
    err << "formshift: cannot write the dump file " << file.string() << " (" << reason << ")\n";
    return false;
}

} // namespace

HeadlessRunner::HeadlessRunner(Options options, fs::path dataRoot)
    : options_(std::move(options)), dataRoot_(std::move(dataRoot)) {}

int HeadlessRunner::run(std::ostream& err) {
    // A broken scenario is refused before anything is touched.
    std::optional<Scenario> scenario;
    if (!options_.scenario.empty()) {
        try {
            scenario = Scenario::read(options_.scenario);
        } catch (const engine::SceneError& e) {
            err << e.what() << '\n';
            return 3;
        }
    }

    TraceFile traceFile;
    if (!options_.trace.empty()) {
        if (const std::string reason = traceFile.open(options_.trace); !reason.empty()) {
            err << "formshift: cannot write the trace file " << options_.trace.string() << " (" << reason
                << ")\n";
            return 1;
        }
    }
    const engine::TraceScope tracing(options_.trace.empty() ? nullptr : &traceFile);

    const fs::path dataDir = options_.dataDir.empty() ? defaultDataDirectory() : options_.dataDir;
    const LogRedirect log(dataDir / "formshift.log", options_.debugLog);
    engine::SettingsStore store(dataDir);
    engine::World world(&store);
    world.random().seed(options_.seed.value_or(engine::Random::defaultSeed));
    world.scenes().setDataRoot(dataRoot_);

    // As the level selection does, so the scene starts on that level.
    if (options_.level) storeStartingLevel(*options_.level);

    // A recorded run plays its scenario through the recorder, which keeps each step with its frame.
    std::optional<InputRecorder> recorder;
    if (!options_.record.empty()) {
        recorder.emplace(world, options_.scene, options_.level);
        if (scenario)
            recorder->useScenario(engine::readJsonFile(options_.scenario), options_.scenario.string());
    }

    try {
        loadScene(world, options_.scene);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }

    const std::optional<int> fixedRate = options_.fps;
    int64_t frames = 0;
    if (options_.frames) {
        frames = *options_.frames;
    } else {
        const double seconds = options_.seconds.value_or(defaultSeconds);
        // The tolerance keeps 4.15 s at 60 fps at 249 frames: 4.15 x 60 is 249.00000000000003 in doubles.
        frames = static_cast<int64_t>(std::ceil(seconds * fixedRate.value_or(frameRateOf(world)) - 1e-9));
        frames = std::max<int64_t>(frames, 1);
    }

    // Without a desktop to show it, an opened link is only written to the log.
    const LinkOpenerScope links([](const std::string& url) {
        Log::message("[link] " + url);
        return true;
    });

    DumpLines dumpLines;
    if (options_.dumpEvery) {
        if (!reportDumpFailure(options_.dump, dumpLines.open(options_.dump), err)) return 1;
        dumpLines.write(engine::dumpScene(world));
    }

    double elapsed = 0.0;
    int64_t played = 0;
    for (int64_t frame = 0; frame < frames; ++frame, played = frame) {
        try {
            runStepsDue(recorder ? &*recorder : nullptr, scenario ? &*scenario : nullptr, world,
                        static_cast<uint64_t>(frame), elapsed);
        } catch (const engine::SceneError& e) {
            err << e.what() << '\n';
            return 3;
        }
        // Without --fps the game's options may change the rate between frames.
        const float step = 1.f / static_cast<float>(fixedRate.value_or(frameRateOf(world)));
        world.tick(step);
        elapsed += step;
        if (recorder) recorder->endFrame(step);
        if (options_.hashEvery && (frame + 1) % *options_.hashEvery == 0)
            Log::message(hashLine(static_cast<uint64_t>(frame + 1), worldHash(world)));
        const bool quit = engine::Application::quitRequested();
        const bool last = quit || frame + 1 == frames;
        if (options_.dumpEvery && ((frame + 1) % *options_.dumpEvery == 0 || last))
            dumpLines.write(engine::dumpScene(world));
        if (quit) {
            played = frame + 1;
            Log::message("[application] quit");
            break;
        }
    }
    // The last frame's hash too, as a replay prints it.
    if (options_.hashEvery && played % *options_.hashEvery != 0)
        Log::message(hashLine(static_cast<uint64_t>(played), worldHash(world)));
    const size_t pending = recorder ? recorder->pendingSteps() : scenario ? scenario->pendingCount() : 0;
    if (pending > 0)
        Log::warning("scenario: " + std::to_string(pending) + " step(s) were not due within " +
                     std::to_string(frames) + " frames and did not run");

    int code = 0;
    // The game saves its settings when it quits.
    if (!store.save()) {
        err << "formshift: could not save the settings to " << store.path().string() << " (see the log)\n";
        code = 1;
    }
    const size_t failedDumps = recorder   ? recorder->failedDumps()
                               : scenario ? static_cast<size_t>(scenario->failedDumps())
                                          : 0;
    if (failedDumps > 0) {
        err << "formshift: " << failedDumps << " dump step(s) could not be written (see the log)\n";
        code = 1;
    }
    if (const std::string reason = traceFile.close(); !reason.empty()) {
        err << "formshift: cannot write the trace file " << options_.trace.string() << " (" << reason
            << ")\n";
        code = 1;
    }
    if (options_.dumpEvery) {
        if (!reportDumpFailure(options_.dump, dumpLines.close(), err)) code = 1;
    } else if (!options_.dump.empty() &&
               !reportDumpFailure(options_.dump, writeDumpFile(options_.dump, engine::dumpScene(world)),
                                  err)) {
        code = 1;
    }
    if (recorder && !recorder->recording().write(options_.record, err)) code = 1;
    return code;
}

} // namespace app
