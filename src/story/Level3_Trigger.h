#pragma once

#include "platform/core/Reflect.h"

// The control room level's exit: the hero entering it once the last enemy is gone ends the level.
// Only the moment of entry counts.
class Level3_Trigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> lastEnemy;
    engine::Ref<engine::GameObject> player;

    void onTriggerEntered(engine::Collider& other) override;
    static void reflect(engine::ClassBuilder<Level3_Trigger>& c);
};
