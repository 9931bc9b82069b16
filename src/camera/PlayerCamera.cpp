#include "camera/PlayerCamera.h"

void PlayerCamera::reflect(engine::ClassBuilder<PlayerCamera>& c) { c.field("target", &PlayerCamera::target); }

ENGINE_REGISTER(PlayerCamera)
