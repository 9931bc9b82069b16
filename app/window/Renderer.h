#pragma once

#include "DrawBatches.h"
#include "InterfaceRenderer.h"
#include "MeshLibrary.h"
#include "platform/render/Frustum.h"
#include "platform/render/ParticleEffect.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
class GameObject;
class Text3D;
class Weapon;
} // namespace engine

namespace app {

// Draws a world with OpenGL 3.3 core from the main camera: every visible model lit by one
// directional light and the sky, in fog when the render settings ask for it; the opaque scene first,
// then what is see-through (the water, beams, explosions and bubbles) from far to near, then the
// shots' glows over all of it; then the interface over it. Objects that share a mesh are drawn together, one
// draw for each batch (see DrawBatches); what lies outside the camera's view is left out. Needs a
// current GL context for its whole life.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the shaders could not be built (the reason is in `problem()`).
    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }

    // `drawable` is the back buffer's size in pixels.
    void draw(engine::World& world, int drawableWidth, int drawableHeight);
    InterfaceRenderer& interface() { return *interface_; }
    // The draw calls of the last frame: the scene's and the interface's.
    int drawCalls() const { return drawCalls_ + interface_->drawCalls(); }
    int sceneDrawCalls() const { return drawCalls_; }
    // The models, puffs and glows of the last frame that were in the camera's view and drawn.
    int drawnObjects() const { return drawnObjects_; }

private:
    void drawScene(engine::World& world, int width, int height);
    void gather(engine::World& world, const glm::vec3& eye);
    void gatherObject(engine::GameObject& object, const glm::mat4& parent, const glm::vec3& eye);
    void gatherPuffs(const engine::ParticleEffect& effect, const glm::mat4& here, const glm::vec3& eye);
    void gatherTracer(const engine::Weapon& weapon, const glm::vec3& eye);
    void addGlow(int mesh, const glm::mat4& place, const glm::vec3& size, const glm::vec4& colour,
                 const glm::vec3& eye);
    // Whether mesh `mesh` placed by `model` is in the camera's view (and so drawn).
    bool inView(int mesh, const glm::mat4& model);
    void drawBatches(const DrawBatches& batches);

    bool ready_ = false;
    std::string problem_;
    unsigned meshProgram_ = 0;
    unsigned instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::unique_ptr<MeshLibrary> meshes_;
    std::unique_ptr<InterfaceRenderer> interface_;
    std::filesystem::path dataRoot_;
    struct Uniform {
        enum : size_t { ViewProj, LightDir, Ambient, Eye, Fog, FogColor, FogDensity, Count };
    };
    std::vector<int> uniforms_;
    DrawBatches batches_;
    DrawBatches glows_; // the shots' tracers and flashes, drawn last over everything
    std::vector<engine::ParticleEffect::Puff> puffs_; // reused each frame
    std::vector<const engine::Text3D*> worldLabels_;  // the active ones, gathered with the models
    float metresPerTracerWidth_ = 0.f;                // the tracer's width per metre from the eye
    engine::Frustum view_;                            // the main camera's, for this frame
    int drawCalls_ = 0;
    int drawnObjects_ = 0;
};

} // namespace app
