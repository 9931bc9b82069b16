#pragma once

#include "platform/ui/UiSystem.h"

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
class Image;
class Panel;
class Text3D;
class World;
} // namespace engine

namespace app {

// Draws a world's interface over the scene with OpenGL 3.3 core, in one draw call: panels, buttons, bars,
// sliders, toggles, the stick and the text labels, where the world's UiSystem lays them out, and the pictures
// an image can name as its sprite (stars, locks, arrows, gauges, the forms, the enemies' kinds) as shapes. It
// knows widgets only: every text it draws is the scene's own. Text standing in the world (the lock-on marker
// over a target) is drawn first, flat at the place the main camera sees it. Needs a current GL context for
// its whole life.
class InterfaceRenderer {
public:
    // The shapes the flat shader can fill a rectangle with.
    enum class Shape { Rect, Rounded, Disc, Ring, Star, TriangleUp, TriangleDown };

    InterfaceRenderer();
    ~InterfaceRenderer();
    InterfaceRenderer(const InterfaceRenderer&) = delete;
    InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

    bool ready() const { return ready_; }

    // `worldLabels`: the active text standing in the world, drawn under the interface.
    void draw(engine::World& world, const std::vector<const engine::Text3D*>& worldLabels);

    // Drawing calls in window pixels (origin top-left), for the overlays drawn over the interface.
    void begin(glm::vec2 screen);
    void fill(const engine::ScreenRect& rect, const float rgba[4], Shape shape = Shape::Rect);
    void text(std::string_view line, glm::vec2 centre, float pixelHeight, const float rgba[4]);
    float textWidth(std::string_view line, float pixelHeight) const;
    int drawCalls() const { return drawCalls_; }

private:
    struct Font;
    // Draws one named picture in its rectangle with the image's colour.
    using Picture = void (InterfaceRenderer::*)(const engine::Image&, const engine::ScreenRect&,
                                                const float*);
    static const std::unordered_map<std::string_view, Picture>& pictures();

    void drawWorldLabels(engine::World& world, const std::vector<const engine::Text3D*>& labels);
    void drawObject(engine::GameObject& object);
    void drawPanel(const engine::Panel& panel, const engine::ScreenRect& r);
    void drawImage(engine::GameObject& object, const engine::ScreenRect& r);
    void drawLabel(const engine::Text& label);
    void drawNothing(const engine::Image&, const engine::ScreenRect&, const float*);
    void drawStar(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawLock(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawArrowButton(const engine::Image& image, const engine::ScreenRect& r, const float* rgba);
    void drawSpinner(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawRound(const engine::Image& image, const engine::ScreenRect& r, const float* rgba);
    void drawBar(const engine::Image& image, const engine::ScreenRect& r, const float* rgba);
    void drawFish(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawBee(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawPerson(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawGroundKind(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawAirKind(const engine::Image&, const engine::ScreenRect& r, const float* rgba);
    void drawWaterKind(const engine::Image&, const engine::ScreenRect& r, const float* rgba);

    // Queues a rectangle's two triangles; `local` is the place across the shape (or in the atlas) of
    // its top left and bottom right corners.
    void quad(const engine::ScreenRect& r, const float rgba[4], float shape, glm::vec4 local);
    // Draws what is queued, in the order it was queued, in one call.
    void flush();

    bool ready_ = false;
    unsigned program_ = 0;
    // Uniform locations, looked up once.
    int screenAt_ = -1, atlasAt_ = -1;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    // The corners queued so far; the interface's own draw queues all of it and draws it at its end,
    // the overlays' calls between frames are drawn as they come.
    std::vector<float> corners_;
    bool batching_ = false;
    std::unique_ptr<Font> font_;
    glm::vec2 screen_{1.f};
    engine::UiSystem* ui_ = nullptr;
    int drawCalls_ = 0;
};

} // namespace app
