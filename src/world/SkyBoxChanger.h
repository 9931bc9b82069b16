#pragma once

#include "platform/core/Reflect.h"

// The diving switch: applies the underwater look. (First cut: the switch itself is being built.)
class SkyBoxChanger : public engine::Behaviour {
public:
    static engine::Ref<SkyBoxChanger> instance;

    void onStart() override;

    static void reflect(engine::ClassBuilder<SkyBoxChanger>& c);
};
