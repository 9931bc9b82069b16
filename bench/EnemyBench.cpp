// What 1,000 enemies of every kind cost a frame in the shipped level scene, and how that compares
// with the physics and navigation work they ask for. The engine case ticks the world with every
// enemy behaviour running (their sphere tests, rays and destinations, sequences, turning, guns,
// animation, damage to the hero). The baseline, in the same run and the same world, switches the
// enemies' behaviours, guns and animation off and issues what they would have asked of physics
// and navigation this frame straight from a plain loop: the soldiers' two sphere tests and their
// destination, a ray for each roaming routine the roamers and walkers had running when their
// behaviours stopped, the near band's aiming rays, the walkers' ray each physics step, the
// gunners' destinations, one ray per gun shot due, while the world still steps the physics and
// moves the agents. The ratio is what the game's own code adds on top of the queries it cannot do
// without.

#include "Callgrind.h"
#include "RatioReporter.h"
#include "combat/Health.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAI2.h"
#include "enemies/EnemyAINew.h"
#include "enemies/EnemyContoller.h"
#include "level/SlowMotion.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/store/SettingsStore.h"
#include "platform/weapon/Weapon.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int enemyCount = 1000;
// The scale row: how the frame grows with twice the crowd.
constexpr int doubledCount = 2 * enemyCount;
constexpr float frameSeconds = 1.f / 60.f;
constexpr float stepSeconds = 0.02f;
constexpr int shipLevel = 3;

// How the thousand divide among the kinds (template, share out of 20).
struct Kind {
    const char* templateName;
    int share;
};
constexpr Kind kinds[] = {{"EnemySoldier", 4},          {"EnemyGunner", 2}, {"EnemyTurret", 2},
                          {"EnemyUnderwaterTurret", 1}, {"EnemyFlyer", 3},  {"EnemyRoamer", 3},
                          {"EnemyStillGunner", 2},      {"EnemyWalker", 3}};

struct Level {
    std::unique_ptr<engine::World> world;
    engine::GameObject* person = nullptr;
    engine::GameObject* hero = nullptr;
    std::vector<engine::Behaviour*> brains; // the enemies' own behaviours
    std::vector<engine::Behaviour*> extras; // their guns and animation
    std::vector<EnemyAI*> soldiers;
    std::vector<EnemyAI2*> roamers;
    std::vector<EnemyAINew*> walkers;
    std::vector<EnemyContoller*> gunners;
    std::vector<engine::Weapon*> guns;
    std::vector<float> gunCredit; // fractional shots owed, per gun, in the baseline
    // The roaming routines each roamer and walker had running when the enemies' frame stopped; each
    // casts its ray once a frame while it runs.
    std::vector<size_t> roamingCopies, walkingCopies;
    float stepCredit = 0.f;  // game time owed to physics steps, in the baseline
    std::mt19937 random{11}; // the baseline's walk points
};

engine::Vec3 onTheDecks(std::mt19937& random, float height) {
    std::uniform_real_distribution<float> across(955.f, 1145.f);
    for (;;) {
        const engine::Vec3 p{across(random), height, across(random)};
        if (engine::NavMesh::samplePosition({p.x, 61.2f, p.z}, 1.f)) return p;
    }
}

engine::Vec3 placeFor(const std::string& kind, std::mt19937& random) {
    std::uniform_real_distribution<float> flyerArea(1000.f, 1100.f), seaX(800.f, 1200.f), seaZ(850.f, 1240.f);
    if (kind == "EnemyFlyer") return {flyerArea(random), 100.f, flyerArea(random)};
    if (kind == "EnemyWalker") return {seaX(random), 33.4f, seaZ(random)};
    if (kind == "EnemyUnderwaterTurret") return {seaX(random), 30.f, seaZ(random)};
    if (kind == "EnemyRoamer") return onTheDecks(random, 62.f);
    if (kind == "EnemyStillGunner") return onTheDecks(random, 61.8f);
    return onTheDecks(random, 61.2f);
}

Level makeShipWithEnemies(int enemies) {
    Level made;
    made.world = std::make_unique<engine::World>();
    engine::World& world = *made.world;
    engine::Log::setConsole(engine::Log::Console::None);
    world.settings().setInt("CurrLevel", shipLevel);
    world.scenes().setDataRoot(FORMSHIFT_SOURCE_DIR);
    world.scenes().loadNow(1);
    if (auto* slowMotion = world.findObjectOfType<SlowMotion>()) slowMotion->enableSloMo = false;
    world.tick(frameSeconds);
    made.hero = world.find("Hero");
    made.person = world.find("ThirdPersonController");
    // The hero stands in the middle of the crowd and lives through it, so the fight goes on.
    made.hero->getComponent<Health>()->canDie = false;
    made.person->transform().setPosition({1050.f, 61.f, 1060.f});
    std::mt19937 random(7);
    int total = 0;
    for (const Kind& kind : kinds)
        total += kind.share;
    for (const Kind& kind : kinds) {
        const engine::Prefab prefab =
            engine::Prefab::fromTemplate(world.scenes().templates().get(kind.templateName));
        const int count = enemies * kind.share / total;
        for (int i = 0; i < count; ++i) {
            engine::GameObject& enemy = prefab.instantiate();
            enemy.transform().setPosition(placeFor(kind.templateName, random));
            if (auto* gunner = enemy.getComponent<EnemyContoller>()) {
                for (auto* point : {&gunner->walkPoint1, &gunner->walkPoint2}) {
                    engine::GameObject& waypoint = world.createObject("BenchWaypoint");
                    waypoint.transform().setPosition(onTheDecks(random, 61.2f));
                    *point = waypoint;
                }
                made.gunners.push_back(gunner);
            }
            if (auto* turret = enemy.getComponent<Enemy>()) turret->Target = *made.person;
            if (auto* roamer = enemy.getComponent<EnemyAI2>()) {
                roamer->player = *made.person;
                made.roamers.push_back(roamer);
            }
            if (auto* soldier = enemy.getComponent<EnemyAI>()) made.soldiers.push_back(soldier);
            if (auto* walker = enemy.getComponent<EnemyAINew>()) made.walkers.push_back(walker);
            for (engine::Component* c :
                 {static_cast<engine::Component*>(enemy.getComponent<EnemyAI>()),
                  static_cast<engine::Component*>(enemy.getComponent<EnemyAI2>()),
                  static_cast<engine::Component*>(enemy.getComponent<EnemyAINew>()),
                  static_cast<engine::Component*>(enemy.getComponent<EnemyContoller>()),
                  static_cast<engine::Component*>(enemy.getComponent<Enemy>())})
                if (c) made.brains.push_back(static_cast<engine::Behaviour*>(c));
            if (auto* animator = enemy.getComponent<engine::Animator>()) made.extras.push_back(animator);
            for (auto& child : enemy.children()) {
                if (auto* gun = child->getComponent<engine::Weapon>()) {
                    gun->aimTarget = *made.hero;
                    made.guns.push_back(gun);
                    made.extras.push_back(gun);
                }
                if (auto* clips = child->getComponent<engine::ClipAnimation>()) made.extras.push_back(clips);
                if (auto* animator = child->getComponent<engine::Animator>()) made.extras.push_back(animator);
            }
        }
    }
    made.gunCredit.assign(made.guns.size(), 0.f);
    // Let the fight settle: agents on their way, guns that are in range firing.
    for (int i = 0; i < 120; ++i)
        world.tick(frameSeconds);
    return made;
}

// The ship with this many enemies, made on first use and kept for the rows that follow.
Level& shipWithEnemies(int enemies = enemyCount) {
    static std::map<int, Level> levels;
    auto found = levels.find(enemies);
    if (found == levels.end()) found = levels.emplace(enemies, makeShipWithEnemies(enemies)).first;
    return found->second;
}

void EnemiesFrame(benchmark::State& state) {
    Level& level = shipWithEnemies();
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
        level.world->tick(frameSeconds);
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["enemies"] = static_cast<double>(level.brains.size());
}
const auto* enemiesFrame =
    countable(benchmark::RegisterBenchmark("EnemiesFrame", EnemiesFrame)->Unit(benchmark::kMillisecond), 2.0);

// The queries the enemies' behaviours make in one frame, by what each is doing now.
void issueTheEnemiesQueries(Level& level) {
    using engine::Physics;
    for (EnemyAI* soldier : level.soldiers) {
        const engine::Vec3 here = soldier->transform().position();
        // The attack sphere is tested only when the sight sphere saw something.
        if (Physics::checkSphere(here, soldier->sightRange, soldier->whatIsPlayer))
            benchmark::DoNotOptimize(Physics::checkSphere(here, soldier->attackRange, soldier->whatIsPlayer));
        if (!soldier->agent) continue;
        // A patrol that arrived looks for its next walk point as the soldier does: a ray down to the
        // ground there and the mesh point near it, then walks on; the others keep their way.
        engine::NavMeshAgent& agent = *soldier->agent;
        if (agent.hasPath() && agent.remainingDistance() >= 1.f) {
            agent.setDestination(agent.destination());
            continue;
        }
        std::uniform_real_distribution<float> across(-soldier->walkPointRange, soldier->walkPointRange);
        const engine::Vec3 point{here.x + across(level.random), here.y, here.z + across(level.random)};
        if (Physics::raycast(point, {0.f, -1.f, 0.f}, 2.f, soldier->whatIsGround) &&
            engine::NavMesh::samplePosition(point, 2.f))
            agent.setDestination(point);
    }
    engine::RaycastHit hit;
    const engine::Vec3 hero = level.person->transform().position();
    for (size_t i = 0; i < level.roamers.size(); ++i) {
        const EnemyAI2& roamer = *level.roamers[i];
        const engine::Transform& t = roamer.transform();
        // Each running roaming copy's ray, then the aiming ray of the near band.
        for (size_t copy = 0; copy < level.roamingCopies[i]; ++copy)
            benchmark::DoNotOptimize(
                Physics::raycast(t.position(), t.forward(), hit, roamer.ObstacleAvoidanceDistance));
        if (glm::distance(t.position(), hero) < roamer.PlayerDetectionDistance * 0.5f) {
            const float reach = roamer.type == EnemyType::AirBourn ? 200.f : roamer.ObstacleAvoidanceDistance;
            benchmark::DoNotOptimize(Physics::raycast(t.position(), t.forward(), hit, reach));
        }
    }
    // The walkers' ray every physics step, and each running roaming copy's.
    level.stepCredit += frameSeconds;
    int steps = 0;
    for (; level.stepCredit >= stepSeconds; level.stepCredit -= stepSeconds)
        ++steps;
    for (size_t i = 0; i < level.walkers.size(); ++i) {
        const EnemyAINew& walker = *level.walkers[i];
        const engine::Transform& t = walker.transform();
        for (size_t copy = 0; copy < level.walkingCopies[i]; ++copy)
            benchmark::DoNotOptimize(
                Physics::raycast(t.position(), t.forward(), hit, walker.ObstacleAvoidanceDistance));
        for (int step = 0; step < steps; ++step)
            benchmark::DoNotOptimize(Physics::raycast(t.position(), t.forward(), hit, walker.distance + 1.f));
    }
    // The gunners walk to and fro between their two points, as their sequence has them do.
    for (EnemyContoller* gunner : level.gunners) {
        if (!gunner->agent || !gunner->walkPoint1 || !gunner->walkPoint2) continue;
        engine::NavMeshAgent& agent = *gunner->agent;
        if (agent.hasPath() && agent.remainingDistance() >= 1.f) continue;
        const engine::Vec3 here = gunner->transform().position();
        const engine::Vec3 a = gunner->walkPoint1->transform().position();
        const engine::Vec3 b = gunner->walkPoint2->transform().position();
        agent.setDestination(glm::distance(here, a) > glm::distance(here, b) ? a : b);
    }
    for (size_t i = 0; i < level.guns.size(); ++i) {
        engine::Weapon& gun = *level.guns[i];
        if (!gun.fireRequest) continue;
        level.gunCredit[i] += gun.rate * frameSeconds;
        for (; level.gunCredit[i] >= 1.f; level.gunCredit[i] -= 1.f) {
            const engine::Vec3 from = gun.muzzle->transform().position();
            benchmark::DoNotOptimize(
                Physics::raycast(from, gun.muzzle->transform().forward(), hit, gun.range, gun.targetMask));
        }
    }
}

void PhysicsAndNavigationOnly(benchmark::State& state) {
    Level& level = shipWithEnemies();
    const engine::RoutineScheduler& routines = level.world->routines();
    level.roamingCopies.clear();
    for (const EnemyAI2* roamer : level.roamers)
        level.roamingCopies.push_back(routines.countOf(*roamer));
    level.walkingCopies.clear();
    for (const EnemyAINew* walker : level.walkers)
        level.walkingCopies.push_back(routines.countOf(*walker));
    for (auto* b : level.brains) {
        b->setEnabled(false);
        b->stopAllRoutines(); // switching a behaviour off keeps its sequences running
    }
    for (auto* b : level.extras)
        b->setEnabled(false);
    double tickSeconds = 0.0, querySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        level.world->tick(frameSeconds);
        const auto t1 = std::chrono::steady_clock::now();
        issueTheEnemiesQueries(level);
        const auto t2 = std::chrono::steady_clock::now();
        tickSeconds += std::chrono::duration<double>(t1 - t0).count();
        querySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // How the baseline splits: the world's own step (physics, agents, the level's other objects)
    // and the enemies' queries.
    state.counters["tick_ms"] = 1e3 * tickSeconds / static_cast<double>(state.iterations());
    state.counters["queries_ms"] = 1e3 * querySeconds / static_cast<double>(state.iterations());
    for (auto* b : level.brains)
        b->setEnabled(true);
    for (auto* b : level.extras)
        b->setEnabled(true);
}
BENCHMARK(PhysicsAndNavigationOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Last: the world it makes stays current between ticks, where the baseline's queries would go.
void TwiceTheEnemiesFrame(benchmark::State& state) {
    Level& level = shipWithEnemies(doubledCount);
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
        level.world->tick(frameSeconds);
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["enemies"] = static_cast<double>(level.brains.size());
}
const auto* twiceTheEnemiesFrame = countable(
    benchmark::RegisterBenchmark("TwiceTheEnemiesFrame", TwiceTheEnemiesFrame)->Unit(benchmark::kMillisecond),
    2.0);

} // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv, 1e3, [](const RatioReporter& ratios, std::ostream& out) {
        out << "\nCPU time per frame (median over repetitions), " << enemyCount
            << " enemies of every kind in the ship level:\n";
        ratios.printRatio(out, "the enemies' frame against their physics and navigation ",
                          "EnemiesFrame/min_time:2.000", "PhysicsAndNavigationOnly/min_time:2.000", "ms",
                          "queries");
        out << "CPU time per frame with " << doubledCount << " enemies against " << enemyCount << ":\n";
        ratios.printRatio(out, "twice the enemies ", "TwiceTheEnemiesFrame/min_time:2.000",
                          "EnemiesFrame/min_time:2.000", "ms", "the thousand");
    });
}
