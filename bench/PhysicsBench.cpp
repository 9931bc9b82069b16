// What the engine's physics layer costs on top of Bullet: a closest-hit ray among 1,000 static boxes,
// and one physics step with 1,000 static boxes and 100 dynamic spheres, each through
// engine::Physics / engine::World and through a hand-written Bullet world holding the same shapes at
// the same places. Both run in the same process; the summary at the end prints the ratios.

#include "RatioReporter.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int boxCount = 1'000;
constexpr int sphereCount = 100;
constexpr float stepSeconds = 0.02f;
constexpr int rayCount = 256;
constexpr float rayLength = 20.f;

// --- the shared layout ---

struct Layout {
    // Scattered boxes for the rays: unit cubes in a 100 x 100 m field, up to 3 m high.
    std::vector<btVector3> scattered;
    // A floor of 40 x 25 boxes for the step, with spheres dropped on it.
    std::vector<btVector3> floor;
    std::vector<btVector3> spheres;
    struct Ray {
        btVector3 from;
        btVector3 to;
    };
    std::vector<Ray> rays;

    Layout() {
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> across(-50.f, 50.f);
        std::uniform_real_distribution<float> height(0.f, 3.f);
        std::uniform_real_distribution<float> angle(0.f, 6.2831853f);
        for (int i = 0; i < boxCount; ++i)
            scattered.emplace_back(across(random), height(random), across(random));
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 25; ++z)
                floor.emplace_back(x - 19.5f, -0.5f, z - 12.f);
        for (int i = 0; i < sphereCount; ++i)
            spheres.emplace_back((i % 10) * 3.f - 13.5f, 2.f, (i / 10) * 2.f - 9.f);
        for (int i = 0; i < rayCount; ++i) {
            const btVector3 from(across(random) * 0.8f, height(random), across(random) * 0.8f);
            const float a = angle(random);
            rays.push_back({from, from + btVector3(std::cos(a), 0.f, std::sin(a)) * rayLength});
        }
    }
};

const Layout& layout() {
    static const Layout made;
    return made;
}

engine::Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// --- the engine side ---

struct EngineScene {
    engine::World world;

    explicit EngineScene(const std::vector<btVector3>& boxes, bool withSpheres) {
        for (const btVector3& at : boxes) {
            engine::GameObject& box = world.createObject("Box");
            box.transform().setPosition(toVec3(at));
            box.addComponent<engine::BoxCollider>();
        }
        if (withSpheres)
            for (const btVector3& at : layout().spheres) {
                engine::GameObject& sphere = world.createObject("Sphere");
                sphere.transform().setPosition(toVec3(at));
                sphere.addComponent<engine::SphereCollider>();
                // Kept awake, so every measured step simulates all of them.
                sphere.addComponent<engine::RigidBody>().sleepThreshold = 0.f;
            }
        world.clock().setPhysicsStep(stepSeconds);
    }
    engine::PhysicsWorld& physics() { return world.system<engine::PhysicsWorld>(); }
};

// --- the baseline: Bullet by hand, configured as the engine configures it ---

struct BulletScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape sphere{0.5f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BulletScene(const std::vector<btVector3>& boxes, bool withSpheres) {
        world.setGravity(btVector3(0.f, -9.81f, 0.f));
        world.setForceUpdateAllAabbs(false);
        box.setMargin(0.04f);
        for (const btVector3& at : boxes) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&box);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            object->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(object.get());
            statics.push_back(std::move(object));
        }
        if (withSpheres)
            for (const btVector3& at : layout().spheres) {
                btVector3 inertia;
                sphere.calculateLocalInertia(1.f, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &sphere, inertia);
                info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
                auto body = std::make_unique<btRigidBody>(info);
                body->setDamping(0.f, 0.0488f);
                body->setSleepingThresholds(0.f, 0.f);
                world.addRigidBody(body.get());
                bodies.push_back(std::move(body));
            }
    }
    ~BulletScene() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        for (auto& object : statics)
            world.removeCollisionObject(object.get());
    }
};

// Hits are counted on both sides: the two must agree on what the rays strike.
int64_t engineHits = 0;
int64_t bulletHits = 0;

bool engineRay(const Layout::Ray& ray, engine::RaycastHit& hit) {
    return engine::Physics::raycast(toVec3(ray.from), toVec3(ray.to - ray.from), rayLength,
                                    engine::Physics::defaultRaycastLayers(), &hit);
}

bool bulletRay(btCollisionWorld& world, const Layout::Ray& ray, btVector3& point) {
    btCollisionWorld::ClosestRayResultCallback callback(ray.from, ray.to);
    world.rayTest(ray.from, ray.to, callback);
    point = callback.m_hitPointWorld;
    return callback.hasHit();
}

void EngineRaycast(benchmark::State& state) {
    EngineScene scene(layout().scattered, false);
    scene.world.tick(stepSeconds);
    engine::RaycastHit hit;
    engineHits = 0;
    for (const Layout::Ray& ray : layout().rays)
        engineHits += engineRay(ray, hit);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engineRay(layout().rays[next++ % rayCount], hit));
        benchmark::DoNotOptimize(hit);
    }
}

void BulletRaycast(benchmark::State& state) {
    BulletScene scene(layout().scattered, false);
    scene.world.stepSimulation(stepSeconds, 0);
    btVector3 point;
    bulletHits = 0;
    for (const Layout::Ray& ray : layout().rays)
        bulletHits += bulletRay(scene.world, ray, point);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bulletRay(scene.world, layout().rays[next++ % rayCount], point));
        benchmark::DoNotOptimize(point);
    }
}

// The spheres drop onto the floor first (2 s), so the measured steps hold 100 resting contacts.
constexpr int settleSteps = 100;

void EngineStep(benchmark::State& state) {
    EngineScene scene(layout().floor, true);
    for (int i = 0; i < settleSteps; ++i)
        scene.world.tick(stepSeconds);
    const uint64_t before = scene.physics().stepCount();
    for (auto _ : state)
        scene.world.tick(stepSeconds);
    if (scene.physics().stepCount() - before != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a tick did not run exactly one physics step");
}

void BulletStep(benchmark::State& state) {
    BulletScene scene(layout().floor, true);
    for (int i = 0; i < settleSteps; ++i)
        scene.world.stepSimulation(stepSeconds, 0);
    for (auto _ : state)
        scene.world.stepSimulation(stepSeconds, 0);
}

BENCHMARK(EngineRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletStep)->Unit(benchmark::kMicrosecond);

// Passes everything on to the usual display reporter and keeps the CPU time per iteration of
// every run, so the ratios can be printed once all benchmarks are done.

} // namespace

int main(int argc, char** argv) {
    // Microseconds per call.
    return runWithRatios(argc, argv, 1e6, [](const RatioReporter& ratios, std::ostream& out) {
        out << "\nCPU time per call (median over repetitions), engine layer against raw Bullet:\n";
        ratios.printRatio(out, "closest-hit ray, 1,000 static boxes        ", "EngineRaycast",
                          "BulletRaycast", "us", "Bullet");
        ratios.printRatio(out, "one step, 1,000 boxes and 100 spheres      ", "EngineStep", "BulletStep",
                          "us", "Bullet");
        out << "  of " << rayCount << " rays, " << engineHits << " hit through the engine and " << bulletHits
            << " in raw Bullet" << (engineHits == bulletHits ? "\n" : "  (they should agree)\n");
    });
}
