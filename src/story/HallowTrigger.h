#pragma once

#include "platform/core/Reflect.h"

// The ship's hallway: the hero arriving starts the bomb story (its cut-scene and the bomb trigger)
// and the hallway trigger goes for good.
class HallowTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> Timeline;
    engine::Ref<engine::GameObject> bombTrigger;

    void onTriggerEntered(engine::Collider& other) override;
    static void reflect(engine::ClassBuilder<HallowTrigger>& c);
};
