// How long the level scene's navigation mesh takes to build, and what the engine adds to Recast
// and Detour: the whole build as a scene load runs it (gathering the static colliders, voxelising,
// the Detour mesh, its queries and the crowd) against Recast and Detour alone on geometry gathered
// once beforehand. Both in the same run; the summary prints the ratio and the mesh's size.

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
    for (auto _ : state) {
        const bool built = mesh.rebuild();
        benchmark::DoNotOptimize(built);
    }
    state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(EngineMeshBuild)->Unit(benchmark::kMillisecond);

void RecastDetourAlone(benchmark::State& state) {
    const engine::NavMeshSettings settings = levelSettings();
    const engine::NavMeshGeometry geometry = engine::NavMeshGeometry::gather(levelWorld(), settings.layers);
    for (auto _ : state) {
        auto result = engine::NavMeshBuilder::build(geometry, settings);
        benchmark::DoNotOptimize(result.mesh);
    }
    state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}
BENCHMARK(RecastDetourAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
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
    });
}
