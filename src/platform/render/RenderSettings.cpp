/*
 * Reaches the current world's settings and restores their defaults; reset() repeats the header's
 * initial values, so change both together.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/World.h"

namespace engine {

RenderSettings& RenderSettings::current() {
    return World::current().system<RenderSettings>();
}

void RenderSettings::reset() {
    skybox.clear();
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.f};
    fogDensity = 0.01f;
    ambientLight = {0.2f, 0.2f, 0.2f, 1.f};
}

} // namespace engine
