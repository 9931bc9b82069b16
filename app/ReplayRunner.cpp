#include "ReplayRunner.h"

#include "GameSession.h"
#include "InputRecording.h"
#include "ReplayInputs.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneError.h"
#include "platform/ui/Font.h"

#include <optional>

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using Json = nlohmann::json;

// The replay's log goes to standard output only, as a headless run's does.
struct ConsoleLog {
    ConsoleLog() { Log::setConsole(Log::Console::StandardOutput); }
    ~ConsoleLog() { Log::setConsole(Log::Console::StandardError); }
    // Not copyable, as the end of a copy would switch the console back too early.
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;
};

struct LinkStub {
    LinkStub() {
        // Logs the link and answers true, although nothing is opened.
        engine::SystemLinks::setOpener([](const std::string& url) {
            Log::message("[link] " + url);
            return true;
        });
    }
    ~LinkStub() { engine::SystemLinks::setOpener({}); }
    LinkStub(const LinkStub&) = delete;
    LinkStub& operator=(const LinkStub&) = delete;
};

} // namespace

ReplayRunner::ReplayRunner(fs::path recording, std::optional<int> hashEvery, fs::path dump, fs::path dataRoot)
    : recording_(std::move(recording)), hashEvery_(hashEvery), dump_(std::move(dump)),
      dataRoot_(std::move(dataRoot)) {}

int ReplayRunner::run(std::ostream& err) {
    InputRecording recording;
    std::optional<ReplayInputs> inputs;
    try {
        recording = InputRecording::read(recording_);
        inputs.emplace(recording, recording_.string());
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }

    const ConsoleLog log;
    GameSession session(sessionOptions(recording));
    if (!session.open(err)) return 3;
    session.replay(std::move(*inputs));
    // The window's font, so that labels take the room they took in the window.
    engine::Font::useFile(dataRoot_ / "assets" / "fonts" / "DejaVuSans.ttf");
    for (const Json& input : recording.startInputs)
        session.startWith(input);
    if (!session.loadScene(err)) return 3;
    const LinkStub links;

    // The exit codes are the headless run's: 3 for a step that cannot run, 1 for what cannot be written.
    bool quit = false;
    for (const auto& [count, seconds] : recording.frameTimes) {
        for (uint64_t i = 0; i < count && !quit; ++i) {
            if (!session.frame([seconds = seconds] { return seconds; }, err)) return 3;
            quit = engine::Application::quitRequested();
        }
    }
    if (quit) Log::message("[application] quit");
    int code = session.finish(err);
    if (!dump_.empty() && !session.writeDump(dump_, err)) code = 1;
    return code;
}

GameSessionOptions ReplayRunner::sessionOptions(const InputRecording& recording) const {
    GameSessionOptions session;
    session.dataRoot = dataRoot_;
    // In memory: the player's progress stays as it is.
    session.settings = recording.settings;
    session.scene = recording.scene;
    session.seed = recording.seed;
    session.hashEvery = hashEvery_;
    session.hashLastFrame = true;
    return session;
}

} // namespace app
