#pragma once

#include "platform/core/Reflect.h"

namespace engine {

// A follow camera for vehicles: after all per-frame work it eases its object (exponentially, on
// scaled time) to a point behind and above the target along the target's heading (yaw only) and
// looks at the target. Something on `obstacleMask` between the target and that point pulls the goal
// in to just in front of it; the camera itself never stands behind such an obstacle, even while it
// is still easing. The form changes only switch it off.
class VehicleFollowCamera : public Behaviour {
public:
    Ref<GameObject> target;
    float distance = 6.f;         // behind the target, along its heading
    float height = 2.5f;          // above the target
    float damping = 4.f;          // per second; higher follows more tightly
    float lookAtHeight = 1.f;     // the point looked at, above the target
    int obstacleMask = ~(1 << 2); // layer bits; every layer but "IgnoreRays"
    float minDistance = 1.f;      // the closest it pulls in to the look point

    // Where it would stand with nothing in the way.
    Vec3 wantedPosition() const;
    // `point`, or the spot 0.2 short of the first obstacle between the look point and it (never
    // closer than minDistance to the look point). The target's own colliders and trigger volumes are
    // not obstacles.
    Vec3 pulledIn(const Vec3& point) const;

    void onLateUpdate() override;

    static void reflect(ClassBuilder<VehicleFollowCamera>& c);

private:
    Vec3 lookPoint() const;
};

} // namespace engine
