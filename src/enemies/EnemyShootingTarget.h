#pragma once

#include "platform/core/Reflect.h"

// A marker target that switches itself off while no camera sees its object and on again when one
// does.
class EnemyShootingTarget : public engine::Behaviour {
public:
    void onStart() override;
    void onVisible() override;
    void onInvisible() override;

    static void reflect(engine::ClassBuilder<EnemyShootingTarget>& c);
};
