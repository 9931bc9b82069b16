#include "ReplayRunner.h"

#include "GameSession.h"
#include "InputRecording.h"
#include "Scenario.h"
#include "WindowInput.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/ui/Font.h"

#include <fstream>
#include <variant>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using Json = nlohmann::json;

// A recorded input ready to act: one of the window's own, or a scenario step due at its frame.
struct ReadyInput {
    uint64_t frame = 0;
    std::variant<Json, Scenario> action;
};

std::vector<ReadyInput> prepare(const InputRecording& recording, const std::string& file) {
    std::vector<ReadyInput> ready;
    for (size_t i = 0; i < recording.inputs.size(); ++i) {
        const Json& input = recording.inputs[i];
        const uint64_t frame = input["frame"].get<uint64_t>();
        if (isWindowInput(input)) {
            ready.push_back({frame, input});
            continue;
        }
        try {
            ready.push_back({frame, Scenario::parse(Json::array({input}), file)});
        } catch (const engine::SceneError& e) {
            // The step's own pointer starts with "/0"; name its place in the recording instead.
            throw engine::SceneError(file,
                                     "/inputs/" + std::to_string(i) +
                                         e.pointer.substr(std::min<size_t>(2, e.pointer.size())),
                                     e.reason);
        }
    }
    return ready;
}

// Plays the inputs that came at the start of the frame about to be played, in the order they came;
// returns the index of the next one.
size_t playInputsDue(std::vector<ReadyInput>& inputs, size_t next, GameSession& session) {
    const uint64_t frame = session.framesPlayed();
    for (; next < inputs.size() && inputs[next].frame == frame; ++next) {
        if (auto* pointer = std::get_if<Json>(&inputs[next].action))
            applyWindowInput(session.world(), *pointer);
        else
            std::get<Scenario>(inputs[next].action).runDue(session.world(), frame, 0.0);
    }
    return next;
}

// The replay's log goes to standard output only, as a headless run's does.
struct ConsoleLog {
    ConsoleLog() { Log::setConsole(Log::Console::StandardOutput); }
    ~ConsoleLog() { Log::setConsole(Log::Console::StandardError); }
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;
};

struct LinkStub {
    LinkStub() {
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
    std::vector<ReadyInput> inputs;
    try {
        recording = InputRecording::read(recording_);
        inputs = prepare(recording, recording_.string());
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }

    const ConsoleLog log;
    GameSession session(sessionOptions(recording));
    if (!session.open(err)) return 3;
    // The window's font, so that labels take the room they took in the window.
    engine::Font::useFile(dataRoot_ / "assets" / "fonts" / "DejaVuSans.ttf");
    for (const Json& input : recording.startInputs)
        session.startWith(input);
    if (!session.loadScene(err)) return 3;
    const LinkStub links;

    size_t next = 0;
    bool quit = false;
    for (const auto& [count, seconds] : recording.frameTimes) {
        for (uint64_t i = 0; i < count && !quit; ++i) {
            next = playInputsDue(inputs, next, session);
            session.frame([seconds = seconds] { return seconds; }, err);
            quit = engine::Application::quitRequested();
        }
    }
    if (quit) Log::message("[application] quit");
    session.finish(err);

    if (dump_.empty()) return 0;
    std::ofstream out(dump_, std::ios::binary | std::ios::trunc);
    if (out)
        out << engine::dumpScene(session.world()).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    out.close();
    if (out) return 0;
    err << "formshift: cannot write the dump file " << dump_.string() << '\n';
    return 1;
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
