// What drawing costs: one frame of the busiest level in the window (the simulation's tick, the
// scene and the interface drawn with OpenGL and finished) against the same level's headless tick,
// both in the same run. The summary prints the ratio of their CPU times (the main thread's), of
// their real times (which take in the GPU's work: with Mesa's software rasteriser its own threads'),
// and the draw calls of a windowed frame. Without a display it draws offscreen
// (SDL_VIDEODRIVER=offscreen).

#include "../app/window/GraphicsApi.h"
#include "../app/window/Renderer.h"
#include "Callgrind.h"
#include "RatioReporter.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>

namespace {

constexpr int levelScene = 1;
constexpr int levels = 4;
constexpr int width = 1920, height = 1080;
constexpr float step = 1.f / 30.f;
int drawCalls = 0;
int sceneDrawCalls = 0;
int objectsInView = 0;
// Real milliseconds per frame of the last run of each case.
double headlessReal = 0.0, windowedReal = 0.0;

double millisecondsSince(std::chrono::steady_clock::time_point start, benchmark::IterationCount frames) {
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return frames > 0 ? spent.count() / static_cast<double>(frames) : 0.0;
}

std::unique_ptr<engine::World> levelWorld(int level) {
    auto world = std::make_unique<engine::World>();
    world->settings().setInt("CurrLevel", level);
    world->scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
    world->system<engine::UiSystem>().setScreenSize({width, height});
    world->scenes().loadNow(levelScene);
    world->tick(step);
    return world;
}

size_t drawnObjects(engine::World& world) {
    size_t count = 0;
    world.forEachObject([&](engine::GameObject& object) {
        if (object.activeInHierarchy()) count += object.getComponents<engine::MeshRenderer>().size();
    });
    return count;
}

// The level with the most models in view of the game: the busiest to draw.
int busiestLevel() {
    static const int busiest = [] {
        int best = 0;
        size_t most = 0;
        for (int level = 0; level < levels; ++level)
            if (const size_t drawn = drawnObjects(*levelWorld(level)); drawn > most) {
                most = drawn;
                best = level;
            }
        return best;
    }();
    return busiest;
}

// A hidden window with its own GL context; `samples` > 0 asks for a multisampled back buffer, as the
// game's window does.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    explicit Window(int samples) {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO) != 0) return;
        app::GraphicsApi::requestContext();
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

void HeadlessFrame(benchmark::State& state) {
    auto world = levelWorld(busiestLevel());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        world->tick(step);
    headlessReal = millisecondsSince(start, state.iterations());
    state.counters["level"] = busiestLevel() + 1;
}
[[maybe_unused]] auto* const registeredHeadlessFrame =
    countable(benchmark::RegisterBenchmark("HeadlessFrame", HeadlessFrame), 2.0)
        -> Unit(benchmark::kMillisecond);

// One windowed frame after another on `window`'s context, drawn by a renderer made for it.
void windowedFrames(benchmark::State& state, Window& window, std::unique_ptr<app::Renderer>& renderer) {
    if (!window.context || SDL_GL_MakeCurrent(window.window, window.context) != 0) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::Font::useFile(std::string(FORMSHIFT_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf");
    if (!renderer) renderer = std::make_unique<app::Renderer>();
    auto world = levelWorld(busiestLevel());
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        world->tick(step);
        renderer->draw(*world, width, height);
        // The frame is done when the GPU (here Mesa's software rasteriser) has drawn it.
        glFinish();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    windowedReal = millisecondsSince(start, state.iterations());
    drawCalls = renderer->drawCalls();
    sceneDrawCalls = renderer->sceneDrawCalls();
    objectsInView = renderer->drawnObjects();
    state.counters["draw calls"] = drawCalls;
    state.counters["scene draw calls"] = sceneDrawCalls;
    state.counters["objects"] = static_cast<double>(drawnObjects(*world));
}

void WindowedFrame(benchmark::State& state) {
    static Window window(0);
    static std::unique_ptr<app::Renderer> renderer;
    windowedFrames(state, window, renderer);
}
[[maybe_unused]] auto* const registeredWindowedFrame =
    countable(benchmark::RegisterBenchmark("WindowedFrame", WindowedFrame), 2.0)
        -> Unit(benchmark::kMillisecond);

// The same with the game window's four samples a pixel.
void WindowedFrameMultisampled(benchmark::State& state) {
    static Window window(4);
    static std::unique_ptr<app::Renderer> renderer;
    windowedFrames(state, window, renderer);
}
[[maybe_unused]] auto* const registeredWindowedFrameMultisampled =
    countable(benchmark::RegisterBenchmark("WindowedFrameMultisampled", WindowedFrameMultisampled), 2.0)
        -> Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv, 1e3, [](const RatioReporter& ratios, std::ostream& out) {
        const std::string level = "level " + std::to_string(busiestLevel() + 1) + " frame, ";
        ratios.printRatio(out, level + "CPU time: ", "WindowedFrame/min_time:2.000",
                          "HeadlessFrame/min_time:2.000", "ms", "headless");
        ratios.printRatio(
            out, level + "CPU time with 4 samples a pixel: ", "WindowedFrameMultisampled/min_time:2.000",
            "WindowedFrame/min_time:2.000", "ms", "without");
        if (headlessReal > 0.0)
            out << std::fixed << std::setprecision(2) << "  " << level << "real time: windowed "
                << windowedReal << " ms   headless " << headlessReal << " ms   ratio "
                << windowedReal / headlessReal << '\n';
        out << "  draw calls per windowed frame: " << drawCalls << " (the scene's " << sceneDrawCalls
            << ", for " << drawnObjects(*levelWorld(busiestLevel())) << " objects, " << objectsInView
            << " of them in view)\n";
    });
}
