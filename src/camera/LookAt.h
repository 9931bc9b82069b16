#pragma once

#include "platform/core/Reflect.h"

// Keeps its object facing an aim point at `offset` from the form in play, or the object "Raider".
class LookAt : public engine::Behaviour {
public:
    engine::Vec3 offset{0.f}; // world axes
    bool isRaider = false;

    // The aim point this component made at set-up; none before.
    const engine::Ref<engine::GameObject>& aimPoint() const { return trans; }

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<LookAt>& c);

private:
    engine::Ref<engine::GameObject> trans;  // the aim point "Qwerty", made at set-up and kept
    engine::Ref<engine::GameObject> raider; // the object named "Raider" at set-up, if any
};
