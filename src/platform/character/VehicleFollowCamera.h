#pragma once

#include "platform/core/Reflect.h"

namespace engine {

// A follow camera for vehicles: keeps its object behind and above a target. The form changes only
// switch it off. (First cut: the follow itself is being built.)
class VehicleFollowCamera : public Behaviour {
public:
    Ref<GameObject> target;

    static void reflect(ClassBuilder<VehicleFollowCamera>& c);
};

} // namespace engine
