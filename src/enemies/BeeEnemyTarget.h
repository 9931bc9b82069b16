#pragma once

#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

// The bee's target marker: a ray from above the player, across the camera's line of sight, finds
// an enemy, and an interface image follows that enemy on the screen.
class BeeEnemyTarget : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> CurrentTarget;
    engine::Ref<engine::GameObject> Image;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::GameObject> temp; // the latest enemy found; unread

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<BeeEnemyTarget>& c);

private:
    // A building hit hides the marker; an enemy hit becomes the target and shows it.
    void markHit(engine::GameObject& hitObject);
    // Puts the marker over the world point, in the units of the canvas it sits on.
    void placeMarkerOver(const engine::Vec3& worldPoint);
};
