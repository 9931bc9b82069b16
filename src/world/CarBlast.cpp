/*
 * Takes the body and animator from its own object at start, replacing what the scene put in those
 * fields, and uses both in Blast.
 */
#include "world/CarBlast.h"

#include "platform/core/Random.h"

void CarBlast::onStart() {
    rb = gameObject().getComponent<engine::RigidBody>();
    anim = gameObject().getComponent<engine::Animator>();
}

void CarBlast::Blast(float force) {
    anim->setEnabled(false);
    const float x = engine::Random::range(0.f, 1.f);
    const float y = engine::Random::range(0.f, 2.f);
    const float z = engine::Random::range(0.f, 1.f);
    // With force 100 and draws of 0.5, 1 and 0.25 the push is (50, 100, 25).
    rb->addForce(engine::Vec3(x, y, z) * force, engine::ForceMode::Force);
}

void CarBlast::reflect(engine::ClassBuilder<CarBlast>& c) {
    c.field("rb", &CarBlast::rb);
    c.field("anim", &CarBlast::anim);
    c.method("Blast", &CarBlast::Blast);
}

ENGINE_REGISTER(CarBlast)
