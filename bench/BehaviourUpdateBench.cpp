// What the frame loop costs per behaviour: World::tick over objects that each hold one behaviour
// overriding onUpdate, against a hand-written loop of virtual calls doing the same work. Both run
// in the same process so the ratio is comparable from machine to machine; the summary at the end
// prints it for one class and for four classes interleaved.

#include "RatioReporter.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int behaviourCount = 10'000;
constexpr float frameSeconds = 1.f / 60.f;

// --- the engine side ---

// The per-frame work is deliberately tiny, so what is measured is the loop and the call, while the
// writes to the object keep the call from being dropped.
class CountingBehaviour : public engine::Behaviour {
public:
    int updates = 0;
    float travelled = 0.f;
    float speed = 0.f;
};

// Distinct classes (distinct vtables and onUpdate bodies) so the interleaved case really makes the
// frame loop jump to different targets.
template <int Kind> class UpdateCounter : public CountingBehaviour {
public:
    UpdateCounter() { speed = 0.25f * static_cast<float>(Kind + 1); }
    void onUpdate() override {
        ++updates;
        travelled += speed;
    }
    // No scene fields: registered only so it is known to the engine like any game class.
    static void reflect(engine::ClassBuilder<UpdateCounter>&) {}
};

using UpdateCounterA = UpdateCounter<0>;
using UpdateCounterB = UpdateCounter<1>;
using UpdateCounterC = UpdateCounter<2>;
using UpdateCounterD = UpdateCounter<3>;
ENGINE_REGISTER(UpdateCounterA)
ENGINE_REGISTER(UpdateCounterB)
ENGINE_REGISTER(UpdateCounterC)
ENGINE_REGISTER(UpdateCounterD)

using AddCounter = CountingBehaviour& (*)(engine::GameObject&);
template <class T> CountingBehaviour& addCounter(engine::GameObject& object) {
    return object.addComponent<T>();
}
constexpr AddCounter addCounters[] = {&addCounter<UpdateCounterA>, &addCounter<UpdateCounterB>,
                                      &addCounter<UpdateCounterC>, &addCounter<UpdateCounterD>};

// --- the baseline: the same work through a plain virtual call per heap object ---

class PlainCounting {
public:
    virtual ~PlainCounting() = default;
    virtual void update() = 0;
    int updates = 0;
    float travelled = 0.f;
    float speed = 0.f;
};

template <int Kind> class PlainCounter : public PlainCounting {
public:
    PlainCounter() { speed = 0.25f * static_cast<float>(Kind + 1); }
    void update() override {
        ++updates;
        travelled += speed;
    }
};

using MakePlain = std::unique_ptr<PlainCounting> (*)();
template <int Kind> std::unique_ptr<PlainCounting> makePlain() {
    return std::make_unique<PlainCounter<Kind>>();
}
constexpr MakePlain makePlains[] = {&makePlain<0>, &makePlain<1>, &makePlain<2>, &makePlain<3>};

// Every counter must have run once per measured frame (plus the warm-up frame); anything else
// means the loop measured something other than the hooks.
template <class Counters> bool allCounted(const Counters& counters, benchmark::IterationCount frames) {
    return std::all_of(counters.begin(), counters.end(), [&](const auto& c) {
        return static_cast<benchmark::IterationCount>(c->updates) == frames;
    });
}

void reportPerBehaviour(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * behaviourCount);
    state.counters["per_behaviour"] = benchmark::Counter(
        behaviourCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void EngineTick(benchmark::State& state) {
    const auto classes = static_cast<int>(state.range(0));
    engine::World world;
    std::vector<CountingBehaviour*> behaviours;
    behaviours.reserve(behaviourCount);
    for (int i = 0; i < behaviourCount; ++i) {
        engine::GameObject& object = world.createObject("Counter");
        behaviours.push_back(&addCounters[i % classes](object));
    }
    // The first frame runs every onStart; from then on a frame only has onUpdates to call.
    world.tick(frameSeconds);
    for (auto _ : state)
        world.tick(frameSeconds);
    if (!allCounted(behaviours, state.iterations() + 1)) state.SkipWithError("a behaviour missed a frame");
    reportPerBehaviour(state);
}

void PlainVirtualLoop(benchmark::State& state) {
    const auto classes = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainCounting>> owned;
    std::vector<PlainCounting*> items;
    owned.reserve(behaviourCount);
    items.reserve(behaviourCount);
    for (int i = 0; i < behaviourCount; ++i) {
        owned.push_back(makePlains[i % classes]());
        items.push_back(owned.back().get());
    }
    for (PlainCounting* item : items)
        item->update(); // the same warm-up frame as the engine gets
    for (auto _ : state) {
        for (PlainCounting* item : items)
            item->update();
        benchmark::ClobberMemory();
    }
    if (!allCounted(items, state.iterations() + 1)) state.SkipWithError("an object missed a frame");
    reportPerBehaviour(state);
}

BENCHMARK(EngineTick)->ArgName("classes")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainVirtualLoop)->ArgName("classes")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Passes everything on to the usual display reporter and keeps the per-behaviour CPU time of every
// run, so the ratios can be printed once all benchmarks are done.

} // namespace

int main(int argc, char** argv) {
    // Nanoseconds per behaviour per frame.
    return runWithRatios(argc, argv, 1e9 / behaviourCount,
                         [](const RatioReporter& ratios, std::ostream& out) {
                             out << "\nPer behaviour per frame (CPU time, median over repetitions, "
                                 << behaviourCount << " behaviours):\n";
                             for (const auto& [label, classes] :
                                  {std::pair{"one class     ", 1}, std::pair{"four classes  ", 4}}) {
                                 const std::string suffix = "/classes:" + std::to_string(classes);
                                 ratios.printRatio(out, label, "EngineTick" + suffix,
                                                   "PlainVirtualLoop" + suffix, "ns", "plain virtual loop");
                             }
                         });
}
