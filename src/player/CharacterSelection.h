#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"

// The showcase buttons: each plays one change of form on the showcase model and nothing else.
class CharacterSelection : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> Robot;

    void PersonToCar();
    void CarToPerson();
    void PersonToBee();
    void BeeToPerson();

    static void reflect(engine::ClassBuilder<CharacterSelection>& c);
};
