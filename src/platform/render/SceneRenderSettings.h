#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"

#include <string>

namespace engine {

// A scene's render settings as scene data: put it on an active object and it applies its fields to
// the world's RenderSettings when the object is created (and whenever "apply" is called by name).
class SceneRenderSettings : public Behaviour {
public:
    std::string skybox;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    float fogDensity = 0.01f;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};

    void apply();
    void onCreate() override { apply(); }
    static void reflect(ClassBuilder<SceneRenderSettings>& c);
};

} // namespace engine
