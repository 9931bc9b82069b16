#pragma once

#include "platform/ui/UiSystem.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class Text3D;
class World;
} // namespace engine

namespace app {

// Draws a world's interface over the scene with OpenGL 3.3 core: panels, buttons, bars, sliders,
// toggles, the stick and the text labels, where the world's UiSystem lays them out, and the few
// pictures the game names (stars, locks, arrows, the form icons) as shapes. Text standing in the world
// (the lock-on marker over a target) is drawn first, flat at the place the main camera sees it. Needs a
// current GL context for its whole life.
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
    void drawWorldLabels(engine::World& world, const std::vector<const engine::Text3D*>& labels);
    void drawObject(engine::GameObject& object);
    void drawImage(engine::GameObject& object, const engine::ScreenRect& r);
    void drawLabel(const engine::Text& label);
    void drawFormIcons(const engine::ScreenRect& track);
    void drawPageCount(engine::GameObject& page, const engine::TextLayout& layout);

    bool ready_ = false;
    unsigned flatProgram_ = 0;
    unsigned textProgram_ = 0;
    // Uniform locations, looked up once.
    int rectAt_ = -1, screenAt_ = -1, colorAt_ = -1, shapeAt_ = -1;
    int textScreenAt_ = -1, textColorAt_ = -1, atlasAt_ = -1;
    unsigned quadVao_ = 0;
    unsigned quadVbo_ = 0;
    unsigned textVao_ = 0;
    unsigned textVbo_ = 0;
    std::unique_ptr<Font> font_;
    glm::vec2 screen_{1.f};
    engine::UiSystem* ui_ = nullptr;
    int drawCalls_ = 0;
};

} // namespace app
