// What one frame of the level scene costs, for each of the four levels in the first and in the tenth
// minute of play, measured against what the same run measures for the physics step alone and against
// a baseline that replays the frames' motion, queries and crowd, and how the frame grows when the level
// holds more: static props, dynamic bodies, props that turn every frame. The allocation counter gives
// the allocations of the steady frames.

#include "AllocationCounter.h"
#include "Callgrind.h"
#include "FrameRecorder.h"
#include "FrameReplayer.h"
#include "RatioReporter.h"
#include "level/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr float frameSeconds = 1.f / 60.f;
constexpr float stepSeconds = 0.02f;
// Long enough for the level's opening (the hero lands, the first hooks and routines run) to be over.
constexpr int settleFrames = 240;

// The four levels as the store counts them, with the names their rows print under.
struct Level {
    int index;
    const char* name;
};
constexpr Level levels[] = {{0, "tutorial"}, {1, "harbour"}, {2, "control_room"}, {3, "ship"}};
// The level the scale series fills with more.
constexpr Level scaledLevel = levels[1];

// Turns its object about the vertical axis every frame, as a windmill or a radar dish does.
class Spinner : public engine::Behaviour {
public:
    void onUpdate() override { transform().rotate(engine::Vec3(0.f, 90.f * frameSeconds, 0.f)); }
    static void reflect(engine::ClassBuilder<Spinner>&) {}
};

enum class Extra { None, StaticProps, DynamicBodies, SpinningProps };

// The level scene of one level in a world of its own, with an in-memory store, after its opening.
class LevelScene {
public:
    LevelScene(int level, Extra extra = Extra::None, int count = 0, int playedFrames = 0) : world_(&store_) {
        world_.scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
        LevelManager::storeLevel(level);
        world_.scenes().loadNow(1);
        add(extra, count);
        for (int i = 0; i < settleFrames + playedFrames; ++i)
            world_.tick(frameSeconds);
    }

    void frame() { world_.tick(frameSeconds); }
    engine::World& world() { return world_; }
    void physicsStep() { world_.system<engine::PhysicsWorld>().stepPhysics(stepSeconds); }

private:
    // Props in a grid far below the play area (so that they never touch the hero), one metre apart.
    void add(Extra extra, int count) {
        if (extra == Extra::None) return;
        engine::GameObject& group = world_.createObject("Bench props");
        group.transform().setPosition({0.f, -500.f, 0.f});
        for (int i = 0; i < count; ++i) {
            engine::GameObject& prop = world_.createObject("Prop " + std::to_string(i), &group);
            const float x = static_cast<float>(i % 50) * 2.f;
            const float z = static_cast<float>(i / 50) * 2.f;
            prop.transform().setLocalPosition({x, extra == Extra::DynamicBodies ? 1.f : 0.f, z});
            prop.addComponent<engine::MeshRenderer>();
            prop.addComponent<engine::BoxCollider>();
            if (extra == Extra::DynamicBodies) prop.addComponent<engine::RigidBody>();
            if (extra == Extra::SpinningProps) prop.addComponent<Spinner>();
        }
        if (extra == Extra::DynamicBodies) {
            // A floor for the bodies to come to rest on.
            engine::GameObject& floor = world_.createObject("Bench floor", &group);
            floor.transform().setLocalPosition({50.f, -0.5f, 50.f});
            floor.transform().setLocalScale({120.f, 1.f, 120.f});
            floor.addComponent<engine::BoxCollider>();
        }
    }

    engine::SettingsStore store_;
    engine::World world_;
};

// A row times one minute of play at most in a row: after it the level is loaded again, off the clock,
// and played to the same frame. So a row's figure covers the same frames however many iterations
// Google Benchmark picks; a longer run would otherwise average in whatever the level has made by then
// (the ship's spawner leaves a walker every 25 s, the hero falls, the game-over panel comes up).
constexpr int timedMinute = 3600;
// The tenth minute of play begins this many frames after the opening.
constexpr int tenthMinute = 9 * timedMinute;

// Frames of `level` from `playedFrames` after its opening on, for as many iterations as `state` asks.
void timePlayedFrames(benchmark::State& state, int level, int playedFrames) {
    auto scene = std::make_unique<LevelScene>(level, Extra::None, 0, playedFrames);
    uint64_t allocations = 0;
    int inMinute = 0;
    // Under `valgrind --tool=callgrind --instr-atstart=no` only the timed frames are measured.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        if (inMinute == timedMinute) {
            CALLGRIND_STOP_INSTRUMENTATION;
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<LevelScene>(level, Extra::None, 0, playedFrames);
            inMinute = 0;
            state.ResumeTiming();
            CALLGRIND_START_INSTRUMENTATION;
        }
        const uint64_t before = allocationCount();
        scene->frame();
        allocations += allocationCount() - before;
        ++inMinute;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The first minute after the opening.
void LevelFrame(benchmark::State& state, int level) {
    timePlayedFrames(state, level, 0);
}

// The tenth minute: a long session, with whatever the level has made and undone by then.
void LevelTenthMinute(benchmark::State& state, int level) {
    timePlayedFrames(state, level, tenthMinute);
}

void LevelPhysicsStep(benchmark::State& state, int level) {
    LevelScene scene(level);
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
        scene.physicsStep();
    CALLGRIND_STOP_INSTRUMENTATION;
}

// The most frames the baseline records, the minute LevelFrame times; a longer run plays them again
// from the first.
constexpr size_t mostRecordedFrames = timedMinute;

// The same level's frames recorded in a world of their own, then played into another where only
// physics and navigation run: the same bodies with the same motion, the same queries, the same crowd.
void LevelBaseline(benchmark::State& state, int level) {
    const size_t frames =
        std::clamp<size_t>(static_cast<size_t>(state.max_iterations), 1, mostRecordedFrames);
    std::vector<recording::Frame> recorded;
    {
        LevelScene played(level);
        auto& recorder = played.world().createObject("Bench recorder").addComponent<FrameRecorder>();
        recorder.start(recorded);
        for (size_t i = 0; i < frames; ++i) {
            recorder.beginFrame();
            played.frame();
            recorder.endFrame();
        }
        recorder.stop();
    }
    LevelScene replayed(level);
    auto& replayer = replayed.world().createObject("Bench replayer").addComponent<FrameReplayer>();
    replayer.start(recorded);
    size_t index = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        replayer.beginFrame(index++);
        replayed.frame();
        replayer.askQueries();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
}

void LevelFrameWith(benchmark::State& state, Extra extra) {
    LevelScene scene(scaledLevel.index, extra, static_cast<int>(state.range(0)));
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
        scene.frame();
    CALLGRIND_STOP_INSTRUMENTATION;
}

void StaticProps(benchmark::State& state) {
    LevelFrameWith(state, Extra::StaticProps);
}
void DynamicBodies(benchmark::State& state) {
    LevelFrameWith(state, Extra::DynamicBodies);
}
void SpinningProps(benchmark::State& state) {
    LevelFrameWith(state, Extra::SpinningProps);
}

void registerLevelRows() {
    for (const Level& level : levels) {
        countable(benchmark::RegisterBenchmark((std::string("LevelFrame/") + level.name).c_str(), LevelFrame,
                                               level.index))
            ->Unit(benchmark::kMicrosecond);
        countable(benchmark::RegisterBenchmark((std::string("LevelTenthMinute/") + level.name).c_str(),
                                               LevelTenthMinute, level.index))
            ->Unit(benchmark::kMicrosecond);
        countable(benchmark::RegisterBenchmark((std::string("LevelPhysicsStep/") + level.name).c_str(),
                                               LevelPhysicsStep, level.index))
            ->Unit(benchmark::kMicrosecond);
        countable(benchmark::RegisterBenchmark((std::string("LevelBaseline/") + level.name).c_str(),
                                               LevelBaseline, level.index))
            ->Unit(benchmark::kMicrosecond);
    }
}

BENCHMARK(StaticProps)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DynamicBodies)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpinningProps)->Arg(200)->Unit(benchmark::kMicrosecond);

// A level frame over and over, outside the timed loops: the allocations of its steady frames and how
// many of the frames allocated at all (a dialogue opening is one frame that does, a frame that always
// does shows in every one). With FORMSHIFT_ALLOCATION_SITES=N in the environment the N most frequent
// call stacks follow.
struct SteadyAllocations {
    uint64_t allocations = 0;
    int framesThatAllocated = 0;
};
// Ten minutes of play at 60 fps.
constexpr int steadyFrames = 36000;

SteadyAllocations steadyAllocations(int level, std::ostream& out) {
    LevelScene scene(level);
    const char* sites = std::getenv("FORMSHIFT_ALLOCATION_SITES");
    recordAllocationSites(sites != nullptr);
    SteadyAllocations found;
    for (int i = 0; i < steadyFrames; ++i) {
        const uint64_t before = allocationCount();
        scene.frame();
        const uint64_t made = allocationCount() - before;
        found.allocations += made;
        if (made > 0) ++found.framesThatAllocated;
    }
    recordAllocationSites(false);
    if (sites) printAllocationSites(out, static_cast<size_t>(std::max(1, std::atoi(sites))));
    return found;
}

// A level's name followed by spaces to line the table up.
std::string padded(const std::string& name) {
    return name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ');
}

// Each level's row `engineRow` against its row `baselineRow`.
void printLevelRatios(const RatioReporter& ratios, std::ostream& out, const std::string& engineRow,
                      const std::string& baselineRow, const char* baselineName) {
    for (const Level& level : levels)
        ratios.printRatio(out, padded(level.name), engineRow + level.name, baselineRow + level.name, "us",
                          baselineName);
}

} // namespace

ENGINE_REGISTER(Spinner)

int main(int argc, char** argv) {
    // The levels' own log lines would bury the table.
    engine::Log::setConsole(engine::Log::Console::None);
    registerLevelRows();
    return runWithRatios(argc, argv, 1e6, [](const RatioReporter& ratios, std::ostream& out) {
        out << "\nCPU time per frame (median over repetitions):\n";
        out << " the level's frame against its physics step alone (one step of " << stepSeconds << " s):\n";
        printLevelRatios(ratios, out, "LevelFrame/", "LevelPhysicsStep/", "physics step");
        out << " the level's frame against its baseline (the recorded motion, queries and crowd, nothing "
               "else):\n";
        printLevelRatios(ratios, out, "LevelFrame/", "LevelBaseline/", "baseline");
        out << " the tenth minute of play against the first:\n";
        printLevelRatios(ratios, out, "LevelTenthMinute/", "LevelFrame/", "first minute");
        out << " headless real-time factor at 60 fps (a frame's 16,667 us of game time over its CPU time), "
               "first and tenth minute:\n";
        for (const Level& level : levels) {
            out << "  " << padded(level.name);
            for (const char* row : {"LevelFrame/", "LevelTenthMinute/"}) {
                const double frame = ratios.median(row + std::string(level.name));
                if (frame > 0.0)
                    out << std::fixed << std::setprecision(0) << 1e6 / 60.0 / frame << "x   ";
                else
                    out << "-   ";
                out.unsetf(std::ios::floatfield);
            }
            out << "\n";
        }
        const std::string scaled = std::string("LevelFrame/") + scaledLevel.name;
        out << " the " << scaledLevel.name << " with more in it, against the " << scaledLevel.name
            << " as it ships:\n";
        ratios.printRatio(out, "+200 static props     ", "StaticProps/200", scaled, "us", "level");
        ratios.printRatio(out, "+2,000 static props   ", "StaticProps/2000", scaled, "us", "level");
        ratios.printRatio(out, "+200 dynamic bodies   ", "DynamicBodies/200", scaled, "us", "level");
        ratios.printRatio(out, "+200 spinning props   ", "SpinningProps/200", scaled, "us", "level");
        out << " heap allocations in the " << steadyFrames << " frames after the opening:\n";
        for (const Level& level : levels) {
            const SteadyAllocations found = steadyAllocations(level.index, out);
            out << "  " << padded(level.name) << static_cast<double>(found.allocations) / steadyFrames
                << " a frame, " << found.allocations << " in all, in " << found.framesThatAllocated
                << " of the " << steadyFrames << " frames\n";
        }
    });
}
