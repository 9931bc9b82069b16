#pragma once

#include "platform/core/Reflect.h"

// Removes its own object `lifeTime` seconds (scaled time) after its first frame.
class TimedObjectDestroyer : public engine::Behaviour {
public:
    float lifeTime = 10.f;

    void onStart() override;
    static void reflect(engine::ClassBuilder<TimedObjectDestroyer>& c);
};
