#pragma once

#include "platform/core/Reflect.h"

// Data a robot enemy carries for the scene; no routine reads it.
class EnemyRobot : public engine::Behaviour {
public:
    float PlayerDetectiion = 20.f; // the spelling is the scene field's own
    engine::Ref<engine::GameObject> Target;

    static void reflect(engine::ClassBuilder<EnemyRobot>& c);
};
