/*
 * Copies the component's five look fields into its world's shared RenderSettings and exposes them,
 * with apply, to reflection.
 */
#include "platform/render/SceneRenderSettings.h"

#include "platform/core/World.h"
#include "platform/render/RenderSettings.h"

namespace engine {

// Overwrites all five values, so the last component applied wins, and a field changed later does
// not reach the world until the next apply.
void SceneRenderSettings::apply() {
    RenderSettings& settings = world().system<RenderSettings>();
    settings.skybox = skybox;
    settings.fog = fog;
    settings.fogColor = fogColor;
    settings.fogDensity = fogDensity;
    settings.ambientLight = ambientLight;
}

void SceneRenderSettings::reflect(ClassBuilder<SceneRenderSettings>& c) {
    c.field("skybox", &SceneRenderSettings::skybox);
    c.field("fog", &SceneRenderSettings::fog);
    c.field("fogColor", &SceneRenderSettings::fogColor);
    c.field("fogDensity", &SceneRenderSettings::fogDensity);
    c.field("ambientLight", &SceneRenderSettings::ambientLight);
    c.method("apply", &SceneRenderSettings::apply);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::SceneRenderSettings, "SceneRenderSettings")
