#include "WindowedGame.h"

#include "../InputRecorder.h"
#include "../Scenario.h"
#include "../WindowInput.h"
#include "../WorldHash.h"
#include "AdOverlay.h"
#include "InputMapper.h"
#include "MixerOutput.h"
#include "Renderer.h"
#include "level/LevelManager.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <stb/stb_image_write.h>
#include <string_view>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Log;

bool nonEmpty(const char* value) {
    return value && *value;
}

// Owns SDL's video part, the window and its GL context, released in reverse order.
class Window {
public:
    bool open(const WindowSize& size, std::ostream& err) {
        // Without a display SDL would fall back to drawing nowhere and the game would run unseen for ever;
        // the offscreen driver is for screenshots and is only used when asked for by name.
        const bool driverChosen = nonEmpty(std::getenv("SDL_VIDEODRIVER"));
        if (!driverChosen && !nonEmpty(std::getenv("DISPLAY")) && !nonEmpty(std::getenv("WAYLAND_DISPLAY"))) {
            err << "formshift: no display to open the window on (set DISPLAY, or SDL_VIDEODRIVER)\n";
            return false;
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            err << "formshift: cannot start the video system: " << SDL_GetError() << '\n';
            return false;
        }
        started_ = true;
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
            err << "formshift: no display to open the window on (set DISPLAY, or SDL_VIDEODRIVER)\n";
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        // Long edges (a ship's rail, a street's kerb) saw-tooth without multisampling; a driver that
        // has none still gets a window, without it.
        if (!create(size, multisamples) && !create(size, 0)) {
            err << "formshift: cannot open the window with an OpenGL 3.3 context: " << SDL_GetError() << '\n';
            return false;
        }
        // Vsync when the driver has it; the frame pacing below copes without.
        SDL_GL_SetSwapInterval(1);
        return true;
    }
    ~Window() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }
    SDL_Window* get() const { return window_; }

private:
    static constexpr int multisamples = 4;

    bool create(const WindowSize& size, int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(
            "Formshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (context_) return true;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The debug log goes to standard error and to formshift.log while the game runs.
struct LogFile {
    explicit LogFile(const fs::path& file) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (!Log::openFile(file)) Log::warning("cannot open the log file " + file.string());
    }
    ~LogFile() { Log::closeFile(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
};

struct LinkOpener {
    LinkOpener() {
        engine::SystemLinks::setOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    }
    ~LinkOpener() { engine::SystemLinks::setOpener({}); }
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;
};

bool writeScreenshot(const fs::path& file, int width, int height, std::ostream& err) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(file.string().c_str(), width, height, 3, pixels.data(), width * 3) != 0) return true;
    err << "formshift: cannot write the screenshot " << file.string() << '\n';
    return false;
}

std::optional<int> buildIndexOf(const std::string& scene) {
    int value = 0;
    const char* end = scene.data() + scene.size();
    const auto [stop, error] = std::from_chars(scene.data(), end, value, 10);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The scene as the headless runner names it: a build index, a scene file, or a build-list name.
void loadScene(engine::World& world, const std::string& scene) {
    if (scene.empty())
        world.scenes().loadNow(0);
    else if (const std::optional<int> index = buildIndexOf(scene))
        world.scenes().loadNow(*index);
    else if (scene.ends_with(".json") || scene.find('/') != std::string::npos)
        world.scenes().loadFileNow(scene);
    else
        world.scenes().loadNow(scene);
}

// A stall (a dragged window, a breakpoint) must not become one huge simulation step.
constexpr float longestFrame = 0.25f;

nlohmann::json safeAreaInput(const engine::ScreenInsets& s) {
    return {{"safeArea", {s.left, s.top, s.right, s.bottom}}};
}

bool sameInsets(const engine::ScreenInsets& a, const engine::ScreenInsets& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

std::optional<int> WindowedGame::run(std::ostream& err) {
    // A broken scenario, or a recording that cannot be written, is refused before the window opens.
    std::optional<Scenario> scenario;
    if (!options_.scenario.empty()) {
        try {
            scenario = Scenario::read(options_.scenario);
        } catch (const engine::SceneError& e) {
            err << e.what() << '\n';
            return 3;
        }
    }
    if (!options_.record.empty() && !InputRecording::checkWritable(options_.record, err)) return 1;
    Window window;
    if (!window.open(options_.size, err)) return std::nullopt;
    // The game's own font, so that text looks the same on every machine.
    engine::Font::useFile(options_.dataRoot / "assets" / "fonts" / "DejaVuSans.ttf");
    Renderer renderer;
    if (!renderer.ready()) {
        err << "formshift: cannot build the shaders: " << renderer.problem() << '\n';
        return std::nullopt;
    }

    const LogFile log(options_.dataDir / "formshift.log");
    engine::SettingsStore store(options_.dataDir);
    // Before the world, so that the world's sounds end while the device is still open.
    const std::unique_ptr<MixerOutput> sound = MixerOutput::open(options_.dataRoot / "assets" / "sounds");
    engine::World world(&store);
    world.random().seed(options_.seed.value_or(engine::Random::defaultSeed));
    world.scenes().setDataRoot(options_.dataRoot);
    world.system<engine::AudioSystem>().setOutput(sound.get());
    if (options_.level) LevelManager::storeLevel(*options_.level);

    // A recorded run: every input goes through the recorder, which acts on the world and keeps it.
    std::optional<InputRecorder> recorder;
    if (!options_.record.empty()) {
        recorder.emplace(world, options_.scene.empty() ? "0" : options_.scene, options_.level);
        try {
            if (scenario)
                recorder->useScenario(engine::readJsonFile(options_.scenario), options_.scenario.string());
        } catch (const engine::SceneError& e) {
            err << e.what() << '\n';
            return 3;
        }
    }
    const auto startWith = [&](nlohmann::json input) {
        recorder ? recorder->applyBeforeScene(std::move(input)) : (void)applyWindowInput(world, input);
    };
    InputMapper input(world, window.get());
    input.setRecorder(recorder ? &*recorder : nullptr);
    int width = options_.size.width, height = options_.size.height;
    SDL_GetWindowSize(window.get(), &width, &height);
    if (width > 0 && height > 0) startWith({{"screenSize", {width, height}}});
    const SafeInsets& safe = options_.safeArea;
    const engine::ScreenInsets phoneInsets{static_cast<float>(safe.left), static_cast<float>(safe.top),
                                           static_cast<float>(safe.right), static_cast<float>(safe.bottom)};
    engine::UiSystem& ui = world.system<engine::UiSystem>();
    startWith(safeAreaInput(phoneInsets));
    AdOverlay ads(world);
    input.setOverlay(&ads);
    try {
        loadScene(world, options_.scene);
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return 3;
    }
    const LinkOpener links;

    int code = 0;
    const bool fixedSteps = !options_.screenshot.empty() || recorder;
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double elapsed = 0.0;
    int played = 0;
    for (int frame = 0;; ++frame) {
        if (options_.frames && frame >= *options_.frames) break;
        if (options_.beforeFrame) options_.beforeFrame(frame);
        // A window closed during a frame still plays that frame, so that the inputs that came with
        // the close are part of the run as recorded.
        bool open = true;
        input.beginFrame();
        for (SDL_Event event; SDL_PollEvent(&event);)
            open = input.handle(event) && open;
        input.endFrame();
        SDL_ShowCursor(world.system<engine::InputState>().cursorVisible() ? SDL_ENABLE : SDL_DISABLE);

        try {
            runStepsDue(recorder ? &*recorder : nullptr, scenario ? &*scenario : nullptr, world,
                        static_cast<uint64_t>(frame), elapsed);
        } catch (const engine::SceneError& e) {
            err << e.what() << '\n';
            code = 3;
            break;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const int rate = std::max(options_.fps.value_or(world.clock().targetFrameRate()), 1);
        const float step = fixedSteps ? 1.f / static_cast<float>(rate)
                                      : std::min(static_cast<float>(static_cast<double>(now - last) /
                                                                    static_cast<double>(ticksPerSecond)),
                                                 longestFrame);
        world.tick(step);
        elapsed += step;
        last = now;
        played = frame + 1;
        if (recorder) recorder->endFrame(step);
        if (options_.hashEvery && played % *options_.hashEvery == 0)
            Log::message(hashLine(static_cast<uint64_t>(played), worldHash(world)));
        if (!open) break;
        ads.update(step);
        // The banner's strip is part of what the interface lays out, so it goes in as an input.
        if (const engine::ScreenInsets insets = ads.insetsWithBanner(phoneInsets, ui.screenSize());
            !sameInsets(insets, ui.safeInsets())) {
            if (recorder)
                recorder->apply(safeAreaInput(insets));
            else
                ui.setSafeInsets(insets);
        }

        int drawW = 0, drawH = 0;
        SDL_GL_GetDrawableSize(window.get(), &drawW, &drawH);
        renderer.draw(world, drawW, drawH);
        ads.draw(renderer.interface());
        const bool lastFrame = options_.frames && frame + 1 >= *options_.frames;
        if (lastFrame && !options_.screenshot.empty() &&
            !writeScreenshot(options_.screenshot, drawW, drawH, err))
            code = 1;
        SDL_GL_SwapWindow(window.get());
        if (engine::Application::quitRequested()) {
            Log::message("[application] quit");
            break;
        }

        // Vsync alone runs at the display's rate; the game asks for its own (30 or 60).
        if (!options_.screenshot.empty() || !options_.paced) continue;
        const double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - last) / static_cast<double>(ticksPerSecond);
        const double wait = 1.0 / rate - spent;
        if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    // The last frame's hash too, as a replay prints it.
    if (options_.hashEvery && played % *options_.hashEvery != 0)
        Log::message(hashLine(static_cast<uint64_t>(played), worldHash(world)));

    // The game saves its settings when it quits, before the recording, which may fail on its own.
    if (!store.save()) {
        err << "formshift: could not save the settings to " << store.path().string() << " (see the log)\n";
        code = 1;
    }
    if (recorder) {
        recorder->finish();
        if (recorder->frame() == 0) {
            err << "formshift: nothing to record in " << options_.record.string()
                << ": the game ended before its first frame\n";
            code = 1;
        } else if (!recorder->recording().write(options_.record, err)) {
            code = 1;
        }
    }
    return code;
}

} // namespace app
