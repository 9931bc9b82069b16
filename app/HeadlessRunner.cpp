/*
 * Plays a scene for a computed number of frames with no window and turns the outcome into an exit
 * code. run() checks the scenario, sets up the trace and the log, opens the session, plays the
 * frames and then writes the results. The link opener, the log and the trace are held by scope
 * objects, so early returns undo them as well. Problems before or during play end the run at once,
 * while those after it only change the code, so the remaining outputs are still attempted.
 */
#include "HeadlessRunner.h"

#include "DataDirectory.h"
#include "DumpFile.h"
#include "GameSession.h"
#include "TraceFile.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/DebugLog.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneDump.h"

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
    // A copy would reset the opener when it went away, while the run still needs its own.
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
        // The console is switched first so that the warning below already goes to standard output.
        // The error code of the folder creation is not looked at: a missing folder shows up as a
        // log file that cannot be opened.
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

} // namespace

HeadlessRunner::HeadlessRunner(Options options, fs::path dataRoot)
    : options_(std::move(options)), dataRoot_(std::move(dataRoot)) {}

int HeadlessRunner::run(std::ostream& err) {
    // Declared first and so destroyed last, after the log has been put back: what the world logs
    // while it is torn down no longer reaches the log file.
    GameSession session(sessionOptions());
    // A broken scenario is refused before anything is touched.
    if (!session.readScenario(err)) return 3;

    TraceFile traceFile;
    if (!options_.trace.empty()) {
        if (const std::string reason = traceFile.open(options_.trace); !reason.empty()) {
            err << "formshift: cannot write the trace file " << options_.trace.string() << " (" << reason
                << ")\n";
            return 1;
        }
    }
    // Declared after traceFile so that tracing ends before the file object it points to is
    // destroyed. It starts before open() so that opening and loading are covered.
    const engine::TraceScope tracing(options_.trace.empty() ? nullptr : &traceFile);

    const LogRedirect log(dataDirectory() / "formshift.log", options_.debugLog);
    if (!session.open(err) || !session.loadScene(err)) return 3;
    // Needs the world, which open() makes, because the frame rate comes from its clock. The count
    // is fixed here: a later change of rate alters the length of the frames, not their number.
    const int64_t frames = frameCount(session);

    // Without a desktop to show it, an opened link is only written to the log.
    const LinkOpenerScope links([](const std::string& url) {
        Log::message("[link] " + url);
        return true;
    });

    DumpLines dumpLines;
    if (options_.dumpEvery) {
        if (!GameSession::reportDumpFailure(options_.dump, dumpLines.open(options_.dump), err)) return 1;
        // The first line shows the loaded scene before any frame has been played.
        dumpLines.write(engine::dumpScene(session.world()));
    }
    // Returns without finish(), so a run stopped by a bad step saves no settings and writes no
    // recording.
    if (!play(session, frames, dumpLines, err)) return 3;

    int code = session.finish(err);
    if (const std::string reason = traceFile.close(); !reason.empty()) {
        err << "formshift: cannot write the trace file " << options_.trace.string() << " (" << reason
            << ")\n";
        code = 1;
    }
    // The same path serves two forms: lines added during the run with dumpEvery, otherwise one
    // snapshot of the final scene.
    if (options_.dumpEvery) {
        if (!GameSession::reportDumpFailure(options_.dump, dumpLines.close(), err)) code = 1;
    } else if (!options_.dump.empty() && !session.writeDump(options_.dump, err)) {
        code = 1;
    }
    if (!session.writeRecording(err)) code = 1;
    return code;
}

fs::path HeadlessRunner::dataDirectory() const {
    return options_.dataDir.empty() ? defaultDataDirectory() : options_.dataDir;
}

GameSessionOptions HeadlessRunner::sessionOptions() const {
    return sessionOptionsFrom(options_, dataRoot_, dataDirectory());
}

int64_t HeadlessRunner::frameCount(const GameSession& session) const {
    // An explicit frame count wins over seconds and is used as given, without the minimum of one
    // applied below.
    if (options_.frames) return *options_.frames;
    const double seconds = options_.seconds.value_or(defaultSeconds);
    // The tolerance keeps 4.15 s at 60 fps at 249 frames: 4.15 x 60 is 249.00000000000003 in doubles.
    const auto frames = static_cast<int64_t>(std::ceil(seconds * session.frameRate(options_.fps) - 1e-9));
    // The default 10 s at 30 fps gives 300 frames, and 0.05 s gives 1.5, rounded up to 2. Zero
    // seconds still plays one frame.
    return std::max<int64_t>(frames, 1);
}

bool HeadlessRunner::play(GameSession& session, int64_t frames, DumpLines& dumpLines,
                          std::ostream& err) const {
    // Without --fps the game's options may change the rate between frames.
    const auto step = [&] { return 1.f / static_cast<float>(session.frameRate(options_.fps)); };
    for (int64_t frame = 0; frame < frames; ++frame) {
        if (!session.frame(step, err)) return false;
        // Looked at after the frame, so the frame in which the game quits is completed and counts
        // as the last one for the dump.
        const bool quit = engine::Application::quitRequested();
        const bool last = quit || frame + 1 == frames;
        // With dumpEvery 10 and 25 frames, lines follow frames 10, 20 and 25. When the last frame
        // is also a multiple, the single condition keeps it to one line.
        if (options_.dumpEvery && ((frame + 1) % *options_.dumpEvery == 0 || last))
            dumpLines.write(engine::dumpScene(session.world()));
        if (quit) {
            Log::message("[application] quit");
            break;
        }
    }
    return true;
}

} // namespace app
