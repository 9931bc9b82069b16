#pragma once

#include "platform/core/Reflect.h"

// Orbits its object (a camera) around `target` at `distance` while the player drags.
class OrbitView : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    float distance = 10.f;
    float xSpeed = 250.f;
    float ySpeed = 120.f;
    float yMinLimit = -20.f;
    float yMaxLimit = 80.f;

    void onStart() override;
    void onLateUpdate() override;

    static void reflect(engine::ClassBuilder<OrbitView>& c);

private:
    float x = 0.f; // yaw
    float y = 0.f; // pitch
};
