#pragma once

#include "platform/core/Reflect.h"

// A place the level wants the player to reach (a story trigger, the exit), in the level's `order`.
// It counts as reached once the hero enters its trigger volume; the objective marker then moves on.
class ObjectivePoint : public engine::Behaviour {
public:
    int order = 0;
    bool reached = false;

    void onTriggerEntered(engine::Collider& other) override;

    static void reflect(engine::ClassBuilder<ObjectivePoint>& c);
};
