/*
 * Replays a recording as fast as it can compute the frames and logs hashes of the world for
 * comparison. The file is read and its steps are parsed before a world exists, so a bad recording
 * is refused before anything runs. Then the start is rebuilt in order: settings, seed, start
 * inputs, scene. Each frame first gets its inputs and is then ticked with its recorded length;
 * after the last one come the closing hash and the optional dump.
 */
#include "ReplayRunner.h"

#include "InputRecording.h"
#include "Scenario.h"
#include "WindowInput.h"
#include "WorldHash.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"

#include <charconv>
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
        // Scenario::parse wants an array, so the step is wrapped as its only element. An error at
        // "/0/value" in input 7 loses its first two characters and becomes "/inputs/7/value"; the
        // min keeps substr in range for a shorter pointer.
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

void loadScene(engine::World& world, const std::string& scene) {
    int index = 0;
    const char* end = scene.data() + scene.size();
    const auto [stop, error] = std::from_chars(scene.data(), end, index, 10);
    // The whole text must be a number to count as an index: "12" loads index 12, while "12b" stops
    // early and is taken as a name, as is a number too large for an int.
    if (error == std::errc() && stop == end)
        world.scenes().loadNow(index);
    else if (scene.ends_with(".json") || scene.find('/') != std::string::npos)
        world.scenes().loadFileNow(scene);
    else
        world.scenes().loadNow(scene);
}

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
    std::vector<ReadyInput> inputs;
    try {
        recording = InputRecording::read(recording_);
        inputs = prepare(recording, recording_.string());
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }

    // Declared before the world and so destroyed after it: messages logged while the world is
    // taken down still go to standard output.
    const ConsoleLog log;
    // The world is given a pointer to the store, so the store has to be declared first and outlive
    // it.
    engine::SettingsStore store; // in memory: the player's progress stays as it is
    for (const auto& [key, value] : recording.settings)
        store.setInt(key, value);
    engine::World world(&store);
    // Seeded before the scene loads, so that random numbers drawn while loading are the recorded
    // ones too.
    world.random().seed(recording.seed);
    world.scenes().setDataRoot(dataRoot_);
    // The window's font, so that labels take the room they took in the window.
    engine::Font::useFile(dataRoot_ / "assets" / "fonts" / "DejaVuSans.ttf");
    for (const Json& input : recording.startInputs)
        applyWindowInput(world, input);
    try {
        loadScene(world, recording.scene);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }
    const LinkStub links;

    size_t next = 0;
    uint64_t played = 0;
    bool hashed = false;
    bool quit = false;
    for (const auto& [count, seconds] : recording.frameTimes) {
        for (uint64_t i = 0; i < count && !quit; ++i) {
            // The inputs that came at the start of this frame, in the order they came.
            for (; next < inputs.size() && inputs[next].frame == played; ++next) {
                if (auto* pointer = std::get_if<Json>(&inputs[next].action))
                    applyWindowInput(world, *pointer);
                else
                    std::get<Scenario>(inputs[next].action).runDue(world, played, 0.0);
            }
            world.tick(seconds);
            ++played;
            // hashEvery_ must not be 0. With 100 and 250 frames the hashes follow frames 100 and
            // 200, and the one after the loop adds 250; with 200 frames the last is already logged
            // and not repeated.
            hashed = hashEvery_ && played % static_cast<uint64_t>(*hashEvery_) == 0;
            if (hashed) Log::message(hashLine(played, worldHash(world)));
            // Asked after the tick, so the frame in which the game quits is still counted and
            // hashed.
            quit = engine::Application::quitRequested();
        }
    }
    if (quit) Log::message("[application] quit");
    if (!hashed) Log::message(hashLine(played, worldHash(world)));

    if (dump_.empty()) return 0;
    std::ofstream out(dump_, std::ios::binary | std::ios::trunc);
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
    // and lose the dump.
    if (out) out << engine::dumpScene(world).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    // Closed before the stream is tested, so that a failed final flush also gives exit code 1.
    out.close();
    if (out) return 0;
    err << "formshift: cannot write the dump file " << dump_.string() << '\n';
    return 1;
}

} // namespace app
