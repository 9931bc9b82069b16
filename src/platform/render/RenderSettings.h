#pragma once

#include "platform/core/Color.h"
#include "platform/core/EngineSystem.h"

#include <string>

namespace engine {

class World;

// The world's look that is not tied to a camera: the sky material, fog and ambient light. Each
// scene starts from these defaults; a SceneRenderSettings component in the scene sets its own.
class RenderSettings : public EngineSystem {
public:
    explicit RenderSettings(World&) {}

    // The current world's settings.
    static RenderSettings& current();

    std::string skybox; // sky material name; empty: the renderer's default sky
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    float fogDensity = 0.01f; // exponential fog, per world unit
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};

    void reset();
    void sceneUnloading() override { reset(); }
};

} // namespace engine
