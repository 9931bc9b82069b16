#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

// Keeps its object (a hand, a gun) pointed at a target every frame.
class EnemyHandLookAt : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Target;
    engine::Vec3 distance{0.f}; // declared for the scene; unused

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<EnemyHandLookAt>& c);
};
