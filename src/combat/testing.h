#pragma once

#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/weapon/TargetSource.h"

#include <vector>

namespace combat {

// The scene knows it as "testing"; in C++ it lives in a namespace because a global class of that
// name would clash with the test framework's namespace.
//
// Locks on to the enemy that a ray straight ahead of its object touches and shows that enemy's
// lock-on marker (the first 3D text in its hierarchy), hiding the others'. From the third level on
// it rocks its object up and down so that the ray sweeps a band of heights. The hero's guns aim at
// what it has locked on to (TargetSource).
class testing : public engine::Behaviour, public engine::TargetSource {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> CurrentTarget;
    engine::Ref<engine::Camera> cam;
    std::vector<engine::Ref<engine::GameObject>> Enemies;
    float Range = 100.f;

    engine::Routine selectTarget();
    engine::Routine Rotate(float time);

    engine::GameObject* currentTarget() const override { return CurrentTarget.get(); }

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<testing>& c);

private:
    void SetTargetUI(bool set);
    void refreshEnemies();
};

} // namespace combat
