#pragma once

#include "InterfaceRenderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace app {

// Draws a world with OpenGL 3.3 core: every visible built-in model lit by one directional light
// from the main camera, then the interface as flat rectangles (and text labels) over it. Needs a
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

private:
    struct Mesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        int count = 0;
    };
    void drawScene(engine::World& world, int width, int height);

    bool ready_ = false;
    std::string problem_;
    unsigned meshProgram_ = 0;
    std::array<Mesh, 7> meshes_{};
    std::unique_ptr<InterfaceRenderer> interface_;
    struct Uniform {
        enum : size_t {
            ViewProj,
            LightDir,
            Ambient,
            Eye,
            Fog,
            FogColor,
            FogDensity,
            Model,
            Normal,
            Color,
            Count
        };
    };
    std::array<int, Uniform::Count> uniforms_{};
    int drawCalls_ = 0;
};

} // namespace app
