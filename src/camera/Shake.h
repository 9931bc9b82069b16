#pragma once

#include "platform/core/Reflect.h"

// Punches its own object; a scene binds CameraShake to whatever should jolt.
class Shake : public engine::Behaviour {
public:
    void CameraShake(float speed);
    // The object's animation controller is held off while the punch runs, so it cannot undo it.
    engine::Routine shake(float speed);

    static void reflect(engine::ClassBuilder<Shake>& c);
};
