#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"

// A car that a blast throws: Blast stops its animation and pushes its body once, up and away
// along +x and +z by a random share of the given force.
class CarBlast : public engine::Behaviour {
public:
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Animator> anim;

    void Blast(float force);

    void onStart() override;
    static void reflect(engine::ClassBuilder<CarBlast>& c);
};
