// How long the level scene's navigation mesh takes to build, and what the engine adds to Recast
// and Detour: the whole build as a scene load runs it (gathering the static colliders, voxelising,
// the Detour mesh, its queries and the crowd) against Recast and Detour alone on geometry gathered
// once beforehand; and what a scene load pays instead with the mesh baked beside the scene (gathering,
// the digest, reading and checking the file, the Detour mesh, its queries and the crowd). All in the
// same run; the summary prints the ratios and the mesh's size.

#include "Callgrind.h"
#include "RatioReporter.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

namespace {

constexpr int levelScene = 1;

// The shipped level scene, loaded once for every case.
engine::World& levelWorld() {
    static std::unique_ptr<engine::World> world = [] {
        auto made = std::make_unique<engine::World>();
        made->scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
        made->scenes().loadNow(levelScene);
        return made;
    }();
    return *world;
}

engine::NavMeshSettings levelSettings() {
    std::string problem;
    return engine::NavMeshSettings::read(levelWorld().scenes().activeSceneSettings(), problem).value();
}

void EngineMeshBuild(benchmark::State& state) {
    engine::World& world = levelWorld();
    engine::NavMesh& mesh = world.system<engine::NavMesh>();
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const bool built = mesh.rebuild();
        benchmark::DoNotOptimize(built);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["polygons"] = mesh.polygonCount();
}

void RecastDetourAlone(benchmark::State& state) {
    const engine::NavMeshSettings settings = levelSettings();
    const engine::NavMeshGeometry geometry = engine::NavMeshGeometry::gather(levelWorld(), settings.layers);
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        auto result = engine::NavMeshBuilder::build(geometry, settings);
        benchmark::DoNotOptimize(result.mesh);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}

// The mesh as the first agent after a scene load gets it: a scene's unloading forgets the mesh.
void BakedMeshLoad(benchmark::State& state) {
    engine::World& world = levelWorld();
    engine::NavMesh& mesh = world.system<engine::NavMesh>();
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        mesh.sceneUnloading();
        const bool loaded = mesh.ensureBuilt();
        benchmark::DoNotOptimize(loaded);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (!mesh.meshWasBaked())
        state.SkipWithError("the level scene has no current baked mesh: run formshift bake");
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [name, row] :
         {std::pair{"EngineMeshBuild", &EngineMeshBuild}, std::pair{"RecastDetourAlone", &RecastDetourAlone},
          std::pair{"BakedMeshLoad", &BakedMeshLoad}})
        countable(benchmark::RegisterBenchmark(name, row))->Unit(benchmark::kMillisecond);
    return runWithRatios(argc, argv, 1e3, [](const RatioReporter& ratios, std::ostream& out) {
        const engine::NavMeshSettings s = levelSettings();
        out << "\nLevel scene navigation mesh (cell " << s.cellSize << " x " << s.cellHeight
            << ", agent radius " << s.agentRadius << ", height " << s.agentHeight << ")\n";
        engine::World& world = levelWorld();
        engine::NavMesh& mesh = world.system<engine::NavMesh>();
        mesh.rebuild();
        auto onDeck = mesh.nearestPoint({1000.f, 61.5f, 1000.f}, engine::Vec3(1.f, 2.f, 1.f));
        out << "  polygons " << mesh.polygonCount() << "; the hero's start point on the deck is "
            << (onDeck ? "on the mesh" : "OFF the mesh") << "\n";
        ratios.printRatio(out, "build per scene load: ", "EngineMeshBuild", "RecastDetourAlone", "ms",
                          "Recast+Detour alone");
        const double baked = ratios.median("BakedMeshLoad"), built = ratios.median("EngineMeshBuild");
        if (baked > 0.0 && built > 0.0)
            out << "  baked mesh per scene load: " << baked << " ms, 1/"
                << static_cast<int>(built / baked + 0.5) << " of the build\n";
    });
}
