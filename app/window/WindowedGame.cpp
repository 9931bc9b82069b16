#include "WindowedGame.h"

#include "../GameSession.h"
#include "../InputRecording.h"
#include "../ReplayInputs.h"
#include "../WindowInput.h"
#include "AdOverlay.h"
#include "GraphicsApi.h"
#include "InputMapper.h"
#include "MixerOutput.h"
#include "Renderer.h"
#include "platform/app/Application.h"
#include "platform/app/SystemLinks.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/scene/SceneError.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <algorithm>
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
        GraphicsApi::requestContext();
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
    const int channels = GraphicsApi::readBytesPerPixel();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                      static_cast<size_t>(channels));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GraphicsApi::readFormat(), GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; PNG's at the top.
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(file.string().c_str(), width, height, channels, pixels.data(), width * channels) != 0)
        return true;
    err << "formshift: cannot write the screenshot " << file.string() << '\n';
    return false;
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

// What a started game holds, in the order it is made; released in reverse order.
struct WindowedGame::Running {
    explicit Running(GameSessionOptions options) : session(std::move(options)) {}

    Window window;
    std::optional<Renderer> renderer;
    std::optional<LogFile> log;
    // Before the session, so that the world's sounds end while the device is still open.
    std::unique_ptr<MixerOutput> sound;
    GameSession session;
    std::optional<InputMapper> input;
    std::optional<AdOverlay> ads;
    std::optional<LinkOpener> links;
    engine::ScreenInsets phoneInsets;
    bool fixedSteps = false;
    Uint64 ticksPerSecond = 0;
    Uint64 last = 0;
    int rate = 30;
};

WindowedGame::WindowedGame(WindowedGameOptions options) : options_(std::move(options)) {}

WindowedGame::~WindowedGame() = default;

GameSessionOptions WindowedGame::sessionOptions() const {
    GameSessionOptions session = sessionOptionsFrom(options_, options_.dataRoot, options_.dataDir);
    if (replay_) {
        session.settings = replay_->settings;
        session.scene = replay_->scene;
        session.seed = replay_->seed;
    }
    return session;
}

bool WindowedGame::readReplay(std::ostream& err) {
    if (options_.replay.empty()) return true;
    try {
        replay_ = std::make_unique<InputRecording>(InputRecording::read(options_.replay));
        running_ = std::make_unique<Running>(sessionOptions());
        running_->session.replay(ReplayInputs(*replay_, options_.replay.string()));
    } catch (const engine::SceneError& e) {
        err << e.what() << '\n';
        return false;
    }
    return true;
}

bool WindowedGame::start(std::ostream& err) {
    err_ = &err;
    if (!readReplay(err)) return fail(3);
    if (!running_) running_ = std::make_unique<Running>(sessionOptions());
    Running& r = *running_;
    // A broken scenario, or a recording that cannot be written, is refused before the window opens.
    if (!r.session.readScenario(err)) return fail(3);
    if (!options_.record.empty() && !InputRecording::checkWritable(options_.record, err)) return fail(1);
    if (!r.window.open(options_.size, err)) return fail(std::nullopt);
    // The game's own font, so that text looks the same on every machine.
    engine::Font::useFile(options_.dataRoot / "assets" / "fonts" / "DejaVuSans.ttf");
    r.renderer.emplace();
    if (!r.renderer->ready()) {
        err << "formshift: cannot build the shaders: " << r.renderer->problem() << '\n';
        return fail(std::nullopt);
    }
    r.log.emplace(options_.dataDir / "formshift.log");
    if (!r.session.open(err)) return fail(3);
    r.sound = MixerOutput::open(options_.dataRoot / "assets" / "sounds");
    engine::World& world = r.session.world();
    world.system<engine::AudioSystem>().setOutput(r.sound.get());
    r.input.emplace(world, r.window.get());
    r.input->setRecorder(r.session.recorder());
    startWithScreen();
    r.ads.emplace(world);
    r.input->setOverlay(&*r.ads);
    if (!r.session.loadScene(err)) return fail(3);
    r.links.emplace();

    r.fixedSteps = !options_.screenshot.empty() || r.session.recorder() || replay_ != nullptr;
    r.ticksPerSecond = SDL_GetPerformanceFrequency();
    r.last = SDL_GetPerformanceCounter();
    return true;
}

bool WindowedGame::fail(std::optional<int> code) {
    startFailure_ = code;
    running_.reset();
    return false;
}

void WindowedGame::startWithScreen() {
    Running& r = *running_;
    int width = options_.size.width, height = options_.size.height;
    SDL_GetWindowSize(r.window.get(), &width, &height);
    if (width > 0 && height > 0) r.session.startWith({{"screenSize", {width, height}}});
    const SafeInsets& safe = options_.safeArea;
    r.phoneInsets = {static_cast<float>(safe.left), static_cast<float>(safe.top),
                     static_cast<float>(safe.right), static_cast<float>(safe.bottom)};
    r.session.startWith(safeAreaInput(r.phoneInsets));
}

bool WindowedGame::frame() {
    Running& r = *running_;
    const auto index = static_cast<int>(r.session.framesPlayed());
    if (options_.frames && index >= *options_.frames) return false;
    if (options_.beforeFrame) options_.beforeFrame(index);
    // A window closed during a frame still plays that frame, so that the inputs that came with
    // the close are part of the run as recorded.
    const bool open = readEvents();
    float step = 0.f;
    const auto length = [&] {
        const Uint64 now = SDL_GetPerformanceCounter();
        r.rate = std::max(r.session.frameRate(options_.fps), 1);
        step = r.fixedSteps ? 1.f / static_cast<float>(r.rate)
                            : std::min(static_cast<float>(static_cast<double>(now - r.last) /
                                                          static_cast<double>(r.ticksPerSecond)),
                                       longestFrame);
        r.last = now;
        return step;
    };
    if (!r.session.frame(length, *err_)) {
        code_ = 3;
        return false;
    }
    if (!open) return false;
    updateBanner(step);
    draw();
    if (engine::Application::quitRequested()) {
        Log::message("[application] quit");
        return false;
    }
    return true;
}

bool WindowedGame::readEvents() {
    Running& r = *running_;
    bool open = true;
    r.input->beginFrame();
    for (SDL_Event event; SDL_PollEvent(&event);)
        open = r.input->handle(event) && open;
    r.input->endFrame();
    SDL_ShowCursor(r.session.world().system<engine::InputState>().cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
    return open;
}

void WindowedGame::updateBanner(float step) {
    Running& r = *running_;
    r.ads->update(step);
    // The banner's strip is part of what the interface lays out, so it goes in as an input.
    engine::UiSystem& ui = r.session.world().system<engine::UiSystem>();
    if (const engine::ScreenInsets insets = r.ads->insetsWithBanner(r.phoneInsets, ui.screenSize());
        !sameInsets(insets, ui.safeInsets())) {
        if (InputRecorder* recorder = r.session.recorder())
            recorder->apply(safeAreaInput(insets));
        else
            ui.setSafeInsets(insets);
    }
}

void WindowedGame::draw() {
    Running& r = *running_;
    int drawW = 0, drawH = 0;
    SDL_GL_GetDrawableSize(r.window.get(), &drawW, &drawH);
    r.renderer->draw(r.session.world(), drawW, drawH);
    r.ads->draw(r.renderer->interface());
    const bool lastFrame = options_.frames && static_cast<int>(r.session.framesPlayed()) >= *options_.frames;
    if (lastFrame && !options_.screenshot.empty() &&
        !writeScreenshot(options_.screenshot, drawW, drawH, *err_))
        code_ = 1;
    SDL_GL_SwapWindow(r.window.get());
}

void WindowedGame::pace() {
    // Vsync alone runs at the display's rate; the game asks for its own (30 or 60).
    if (!options_.screenshot.empty() || !options_.paced) return;
    const Running& r = *running_;
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - r.last) / static_cast<double>(r.ticksPerSecond);
    const double wait = 1.0 / r.rate - spent;
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

int WindowedGame::finish() {
    // The game saves its settings when it quits, before the recording, which may fail on its own.
    if (running_->session.finish(*err_) != 0) code_ = 1;
    if (!running_->session.writeRecording(*err_)) code_ = 1;
    running_.reset();
    return code_;
}

engine::World* WindowedGame::world() {
    return running_ ? &running_->session.world() : nullptr;
}

void WindowedGame::setSafeArea(const SafeInsets& insets) {
    options_.safeArea = insets;
    if (!running_) return;
    running_->phoneInsets = {static_cast<float>(insets.left), static_cast<float>(insets.top),
                             static_cast<float>(insets.right), static_cast<float>(insets.bottom)};
}

std::optional<int> WindowedGame::run(std::ostream& err) {
    if (!start(err)) return startFailure_;
    while (frame())
        pace();
    return finish();
}

} // namespace app
