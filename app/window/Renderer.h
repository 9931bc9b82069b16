#pragma once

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

private:
    struct Mesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        int count = 0;
    };
    struct Font;

    void drawScene(engine::World& world, int width, int height);
    void drawInterface(engine::World& world, int width, int height);
    void rect(float x0, float y0, float x1, float y1, const float rgba[4]);
    void text(std::string_view line, float centreX, float centreY, float pixelHeight, const float rgba[4]);

    bool ready_ = false;
    std::string problem_;
    unsigned meshProgram_ = 0;
    unsigned flatProgram_ = 0;
    unsigned textProgram_ = 0;
    std::array<Mesh, 7> meshes_{};
    unsigned quadVao_ = 0;
    unsigned quadVbo_ = 0;
    unsigned textVao_ = 0;
    unsigned textVbo_ = 0;
    std::unique_ptr<Font> font_;
    float screenW_ = 1.f;
    float screenH_ = 1.f;
};

} // namespace app
