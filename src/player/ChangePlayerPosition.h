#pragma once

#include "platform/core/Reflect.h"

// Records its object's world position every frame; nothing in the game reads it.
class ChangePlayerPosition : public engine::Behaviour {
public:
    static engine::Ref<ChangePlayerPosition> instance;

    engine::Ref<engine::GameObject> Player; // unused
    engine::Vec3 currentPos{0.f};

    void onStart() override { instance = this; }
    void onUpdate() override { currentPos = transform().position(); }

    static void reflect(engine::ClassBuilder<ChangePlayerPosition>& c);
};
