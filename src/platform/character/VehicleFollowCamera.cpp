#include "platform/character/VehicleFollowCamera.h"

namespace engine {

void VehicleFollowCamera::reflect(ClassBuilder<VehicleFollowCamera>& c) {
    c.field("target", &VehicleFollowCamera::target);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::VehicleFollowCamera, "VehicleFollowCamera")
