#pragma once

#include "platform/core/Reflect.h"

// The camera that follows the form in play. (First cut: the follow itself is being built.)
class PlayerCamera : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target; // the object followed; the form changes set it

    static void reflect(engine::ClassBuilder<PlayerCamera>& c);
};
