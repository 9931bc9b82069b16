#pragma once

#include "platform/core/Reflect.h"

// Ends the level when its object is switched off (the guard that carries it falls).
class ShowMsg : public engine::Behaviour {
public:
    void onDisable() override;
    static void reflect(engine::ClassBuilder<ShowMsg>& c);
};
