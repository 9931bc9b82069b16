#pragma once

#include "platform/core/Reflect.h"

// While enabled: a quarter of normal speed from the moment Q is pressed, normal speed again when it is
// let go, with the physics step shortened to match. It writes the time scale only on those two edges,
// so a pause or the freeze after a won level holds while the key is not touched.
class SlowMotion : public engine::Behaviour {
public:
    bool enableSloMo = true;

    void onUpdate() override;

    static void reflect(engine::ClassBuilder<SlowMotion>& c);

private:
    void slowDown();
    void speedUp();
};
