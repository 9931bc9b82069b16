/*
 * Turns physics callbacks into text records that a test can compare, and finds scene objects by
 * name, throwing if there is none.
 */
#include "PhysicsFixture.h"

#include "platform/physics/Collider.h"

namespace physics_testing {

void PhysicsProbe::onTriggerEntered(engine::Collider& other) {
    // Recorded before the action runs, so onEnter already finds this entry at the end of events.
    events.push_back("enter:" + other.gameObject().name());
    if (onEnter) onEnter(*this, other);
}

void PhysicsProbe::onTriggerLeft(engine::Collider& other) {
    events.push_back("leave:" + other.gameObject().name());
    if (onLeave) onLeave(*this, other);
}

void PhysicsProbe::onCollision(engine::Collision& collision) {
    events.push_back("hit:" + collision.gameObject->name());
    collisions.push_back(collision);
    if (onHit) onHit(*this, collision);
}

engine::GameObject& PhysicsTest::object(const std::string& name) const {
    engine::GameObject* found = nullptr;
    world.forEachObject([&](engine::GameObject& o) {
        // When names repeat, the first object visited wins.
        if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
}

} // namespace physics_testing

ENGINE_REGISTER_AS(physics_testing::PhysicsProbe, "PhysicsProbe")
