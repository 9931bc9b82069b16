#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/physics/LayerMask.h"

// The third-person camera of the level: orbits `target` after all per-frame work, turned by swipes,
// smoothed, pulled in when looking up or when something on `lineOfSightMask` blocks the view. It
// starts behind the target, facing the target's heading.
class PlayerCamera : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target; // the object followed; the form changes set it
    engine::LayerMask lineOfSightMask;      // nothing by default
    float smoothTime = 0.15f;
    float smoothRotate = 0.1f;
    float xSpeed = 150.f;
    float ySpeed = 150.f;
    float yMinLimit = -40.f;
    float yMaxLimit = 60.f;
    float cameraDistance = 2.5f;
    engine::Vec3 targetOffset{0.f}; // x: sideways shift, y: height of the look point; z unused
    bool visibleMouseCursor = true;
    float x = 0.f; // yaw asked for by the player
    float y = 0.f; // pitch asked for by the player
    float xSmooth = 0.f;
    float ySmooth = 0.f;
    float zSmooth = 0.f;

    // Holds the camera for 0.5 s, then punches it.
    void CameraShake();
    engine::Routine shake();

    // The smoothed distance from the look point (also the length of the line-of-sight test).
    float currentDistance() const { return distance; }

    void onStart() override;
    void onLateUpdate() override;

    static void reflect(engine::ClassBuilder<PlayerCamera>& c);

private:
    // The sway of the person form: a ping-pong of `angle` degrees centred on zero.
    float CameraMotion(float speed, float angle) const;
    // How far the camera may stand from `point` along `direction` before the mask blocks it.
    float AdjustLineOfSight(const engine::Vec3& point, const engine::Vec3& direction) const;

    float xSmooth2 = 0.f;
    float ySmooth2 = 0.f;
    float distance = 10.f;
    float xVelocity = 0.f;
    float yVelocity = 0.f;
    float zVelocity = 0.f;
    float xSmooth2Velocity = 0.f;
    float ySmooth2Velocity = 0.f;
    float distanceVelocity = 0.f;
    engine::Vec3 posVelocity{0.f};
    engine::Vec3 targetPos{0.f};
    engine::Quat rotation{engine::identityRotation};
    bool found = false; // set while a shake holds the camera
};
