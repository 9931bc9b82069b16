#pragma once

#include "platform/core/Reflect.h"

// A link of a trigger chain: when its object is switched off it switches the next link on and
// another object off. The link named "2" marks the tutorial as played.
class TurnOnAnotherTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> TriggerToOn;
    engine::Ref<engine::GameObject> TriggerToOff;

    void onDisable() override;
    static void reflect(engine::ClassBuilder<TurnOnAnotherTrigger>& c);
};
