/*
 * Gives physics tests a world that they fill from JSON text, advance in fixed steps and inspect by
 * object name. A test calls load first, then steps, and reads the outcome through component,
 * position or the records of a probe placed in the scene. Lookups throw on a missing object or
 * component, which ends the test at that point. Layer settings are static state of Physics, shared
 * by every test in the process, so they are reset around each one.
 */
#pragma once

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/SceneFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace physics_testing {

// Notes every physics event its object receives as "enter:Other", "leave:Other" or "hit:Other",
// and can run an action on each.
class PhysicsProbe : public engine::Behaviour {
public:
    std::vector<std::string> events;
    std::vector<engine::Collision> collisions;
    std::function<void(PhysicsProbe&, engine::Collider&)> onEnter;
    std::function<void(PhysicsProbe&, engine::Collider&)> onLeave;
    std::function<void(PhysicsProbe&, engine::Collision&)> onHit;

    void onTriggerEntered(engine::Collider& other) override;
    void onTriggerLeft(engine::Collider& other) override;
    void onCollision(engine::Collision& collision) override;

    static void reflect(engine::ClassBuilder<PhysicsProbe>&) {}
};

inline constexpr float stepSeconds = 0.02f;

// A world with 0.02 s physics steps, one step per test frame.
class PhysicsTest : public ::testing::Test {
protected:
    // Reset on both sides: a test neither inherits changed layers nor leaves its own behind.
    void SetUp() override { engine::Physics::resetLayers(); }
    void TearDown() override { engine::Physics::resetLayers(); }

    void load(const std::string& json) { testing_support::loadSceneText(world, json, dir); }
    // By name, active or not.
    engine::GameObject& object(const std::string& name) const;
    template <class T> T& component(const std::string& name) const {
        T* found = object(name).getComponent<T>();
        if (!found) throw std::runtime_error("no such component on " + name);
        return *found;
    }
    PhysicsProbe& probe(const std::string& name) const { return component<PhysicsProbe>(name); }
    engine::Vec3 position(const std::string& name) const { return object(name).transform().position(); }
    void steps(int count) { testing_support::runFrames(world, count, step); }
    engine::PhysicsWorld& physics() { return world.system<engine::PhysicsWorld>(); }

    // The frame length handed to runFrames; steps(5) advances 0.1 s.
    static constexpr float step = stepSeconds;
    // Declared before world, so it is built earlier and destroyed later than the world it listens
    // to.
    engine::LogCapture log;
    engine::World world;
    testing_support::TempDir dir;
};

} // namespace physics_testing
