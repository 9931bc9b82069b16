#pragma once

#include "platform/core/Reflect.h"

// While enabled: a quarter of normal speed as long as Q is held, normal speed otherwise, with the
// physics step shortened to match. It rewrites the time scale every frame.
class SlowMotion : public engine::Behaviour {
public:
    bool enableSloMo = true;

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<SlowMotion>& c);
};
