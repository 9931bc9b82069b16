#include "InterfaceRenderer.h"

#include "ShaderProgram.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stb_truetype.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace app {
namespace {

using engine::ScreenRect;

// One program draws the whole interface in one go: each corner carries its pixel, its place across
// its shape (-1 ... 1, y up) or its glyph's place in the atlas, the shape's half size, its colour and
// its shape (a glyph: -1).
constexpr const char* interfaceVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aExtent;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aShape;
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec2 vExtent;
out vec4 vColor;
flat out float vShape;
void main() {
    vLocal = aLocal;
    vExtent = aExtent;
    vColor = aColor;
    vShape = aShape;
    vec2 ndc = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The shapes are cut out of their rectangle with soft edges one pixel wide; a glyph's coverage
// comes from the atlas.
constexpr const char* interfaceFragment = R"(#version 330 core
in vec2 vLocal;
flat in vec2 vExtent;
in vec4 vColor;
flat in float vShape;
uniform sampler2D uAtlas;
out vec4 fragColor;
float star(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
void main() {
    int shape = int(vShape + 0.5);
    if (vShape < -0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vLocal).r);
        return;
    }
    vec2 extent = vExtent;
    vec2 p = vLocal * extent;
    float side = min(extent.x, extent.y);
    float d = -1.0;
    if (shape == 1) {
        float r = min(side * 0.35, 18.0);
        d = length(max(abs(p) - extent + r, 0.0)) - r;
    } else if (shape == 2) {
        d = (length(vLocal) - 1.0) * side;
    } else if (shape == 3) {
        d = abs(length(vLocal) - 0.88) * side - 0.12 * side;
    } else if (shape == 4) {
        d = star(p / side, 0.95, 0.45) * side;
    } else if (shape == 5 || shape == 6) {
        vec2 q = vLocal;
        if (shape == 6) q.y = -q.y;
        d = max(-1.0 - q.y, abs(q.x) - (1.0 - q.y) * 0.5) * side;
    }
    float alpha = clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

// Pixel, local place, half size, colour, shape: as interfaceVertex reads them.
constexpr int floatsPerCorner = 11;

// Both the placing of glyphs and their texture coordinates depend on this size.
constexpr int atlasWidth = 2048;
constexpr int atlasHeight = 1024;
// Glyphs are stored at this height and scaled when drawn: text 24 pixels high uses them at half
// size, and anything above 48 is enlarged.
constexpr float bakedPixels = 48.f;

void colorOf(const engine::Color& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// A negative amount grows the rectangle, as the bars' background does with -3. Shrinking stops at
// an empty rectangle, since negative half sizes would turn it inside out.
ScreenRect inset(const ScreenRect& r, float by) {
    return {r.centre, glm::max(r.halfSize - by, glm::vec2(0.f))};
}

ScreenRect square(glm::vec2 centre, float half) {
    return {centre, glm::vec2(half)};
}

// The part of a rectangle from its left edge that `amount` (0 ... 1) fills.
ScreenRect leftPart(const ScreenRect& r, float amount) {
    const float share = std::clamp(amount, 0.f, 1.f);
    return {{r.centre.x - r.halfSize.x * (1.f - share), r.centre.y}, {r.halfSize.x * share, r.halfSize.y}};
}

// The shape number that draws a glyph from the atlas.
constexpr float glyphShape = -1.f;
constexpr float white[4] = {1.f, 1.f, 1.f, 1.f};
constexpr float shadowInk[4] = {0.f, 0.f, 0.f, 0.55f};
constexpr float track[4] = {0.08f, 0.1f, 0.14f, 0.75f};

} // namespace

// The glyphs drawn so far, each rasterised once at `bakedPixels` into one texture when first
// needed: any letter the font has (accents, other alphabets, typographic punctuation), not only a
// fixed range. Rows of glyphs fill the texture from the top.
struct InterfaceRenderer::Font {
    // A character without ink, such as a space, keeps all zeros; text() recognises it by x1 not
    // being greater than x0.
    struct Glyph {
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f; // from the pen on the baseline, y down
        // The corners of the glyph in the texture, as fractions of its width and height.
        float s0 = 0.f, t0 = 0.f, s1 = 0.f, t1 = 0.f;
    };
    // stb_truetype keeps a pointer to the font file's bytes and reads them again for every new
    // glyph, so those bytes must outlive this object.
    stbtt_fontinfo info{};
    float scale = 1.f;
    GLuint texture = 0;
    // Adding to an unordered_map does not move its elements, so references that glyph() has handed
    // out stay valid.
    std::unordered_map<char32_t, Glyph> glyphs;
    // The top left corner of the next free place and the height of the tallest glyph in the
    // current row. Starting at 1 keeps a clear pixel along the texture's edge.
    int penX = 1, penY = 1, rowHeight = 0;
    bool full = false;

    // Fails before the texture is created, so a font that did not load leaves no GL object behind.
    // On success the loop at the end has already stored the common letters, '?' among them, which
    // glyph() falls back on.
    bool load(const std::vector<unsigned char>& ttf) {
        if (stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)) == 0) return false;
        scale = stbtt_ScaleForPixelHeight(&info, bakedPixels);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Cleared to zero because linear filtering also reads the pixels around a glyph; leftover
        // memory would show as specks at the letters' edges.
        const std::vector<unsigned char> clear(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                     clear.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The letters of the phrases' languages up front, so that a page's first frame uploads nothing.
        for (char32_t c = 0x20; c < 0x180; ++c)
            if (c < 0x7F || c >= 0xA0) glyph(c);
        return true;
    }

    // `c` as engine::Font::shownAs gives it (a letter the font has).
    const Glyph& glyph(char32_t c) {
        if (const auto found = glyphs.find(c); found != glyphs.end()) return found->second;
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        // The box is measured from the pen on the baseline with y downwards, so the part of a
        // letter above the line has negative y.
        stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &ix0, &iy0, &ix1, &iy1);
        const int w = ix1 - ix0, h = iy1 - iy0;
        Glyph made;
        if (w > 0 && h > 0) {
            // The extra pixel is the gap between neighbours, which keeps filtering from mixing
            // them. At penX 2020 a glyph 30 wide would need 2051 of 2048 pixels, so it starts a
            // new row; below a row at 1 that is 40 high, this begins at 42.
            if (penX + w + 1 > atlasWidth) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h + 1 > atlasHeight) {
                // A full texture draws further new letters as '?' (thousands of letters in one run).
                full = true;
                // Should '?' itself find no room, an empty glyph is stored for it, which ends the
                // recursion.
                return c == U'?' ? glyphs[c] : glyph(U'?');
            }
            std::vector<unsigned char> bitmap(static_cast<size_t>(w) * static_cast<size_t>(h));
            stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, index);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Glyph rows are tightly packed single bytes. With GL's default alignment of 4, a
            // glyph whose width is not a multiple of four would be read askew and past the end of
            // the bitmap.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, penX, penY, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
            made = {static_cast<float>(ix0),
                    static_cast<float>(iy0),
                    static_cast<float>(ix1),
                    static_cast<float>(iy1),
                    static_cast<float>(penX) / atlasWidth,
                    static_cast<float>(penY) / atlasHeight,
                    static_cast<float>(penX + w) / atlasWidth,
                    static_cast<float>(penY + h) / atlasHeight};
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        // Glyphs without ink are stored too, so a space is looked up in the font just once.
        return glyphs.emplace(c, made).first->second;
    }
};

InterfaceRenderer::InterfaceRenderer() {
    std::string problem;
    program_ = ShaderProgram::link(interfaceVertex, interfaceFragment, problem);
    if (!problem.empty()) std::fputs(problem.c_str(), stderr);
    if (!program_) return;
    screenAt_ = glGetUniformLocation(program_, "uScreen");
    atlasAt_ = glGetUniformLocation(program_, "uAtlas");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr GLsizei stride = floatsPerCorner * sizeof(float);
    const GLint sizes[] = {2, 2, 2, 4, 1};
    size_t offset = 0;
    for (GLuint location = 0; location < std::size(sizes); ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, sizes[location], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(sizes[location]);
    }
    glBindVertexArray(0);

    // The layout's font, so that the lines it wraps are the lines drawn. Without it the interface
    // still works, only unlabelled.
    const std::vector<unsigned char>& ttf = engine::Font::shared().bytes();
    if (!ttf.empty()) {
        auto font = std::make_unique<Font>();
        if (font->load(ttf)) font_ = std::move(font);
    }
    ready_ = true;
}

InterfaceRenderer::~InterfaceRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    if (font_) glDeleteTextures(1, &font_->texture);
    glDeleteProgram(program_);
}

void InterfaceRenderer::begin(glm::vec2 screen) {
    flush();
    screen_ = glm::max(screen, glm::vec2(1.f));
}

void InterfaceRenderer::quad(const ScreenRect& r, const float rgba[4], float shape, glm::vec4 local) {
    // Corners in the order of two triangles: top left, top right, bottom right; top left, bottom
    // right, bottom left. `local` is the top left's and the bottom right's place.
    const float left = r.centre.x - r.halfSize.x, right = r.centre.x + r.halfSize.x;
    const float top = r.centre.y - r.halfSize.y, bottom = r.centre.y + r.halfSize.y;
    const glm::vec4 corners[6] = {{left, top, local.x, local.y},     {right, top, local.z, local.y},
                                  {right, bottom, local.z, local.w}, {left, top, local.x, local.y},
                                  {right, bottom, local.z, local.w}, {left, bottom, local.x, local.w}};
    for (const glm::vec4& c : corners)
        corners_.insert(corners_.end(), {c.x, c.y, c.z, c.w, r.halfSize.x, r.halfSize.y, rgba[0], rgba[1],
                                         rgba[2], rgba[3], shape});
    if (!batching_) flush();
}

void InterfaceRenderer::flush() {
    if (corners_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenAt_, screen_.x, screen_.y);
    glUniform1i(atlasAt_, 0);
    glActiveTexture(GL_TEXTURE0);
    if (font_) glBindTexture(GL_TEXTURE_2D, font_->texture);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(float)), corners_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners_.size() / floatsPerCorner));
    glBindVertexArray(0);
    corners_.clear();
    ++drawCalls_;
}

void InterfaceRenderer::fill(const ScreenRect& r, const float rgba[4], Shape shape) {
    if (rgba[3] <= 0.f || r.halfSize.x <= 0.f || r.halfSize.y <= 0.f) return;
    quad(r, rgba, static_cast<float>(shape), {-1.f, 1.f, 1.f, -1.f});
}

float InterfaceRenderer::textWidth(std::string_view line, float pixelHeight) const {
    return engine::Font::shared().width(line, pixelHeight);
}

void InterfaceRenderer::text(std::string_view line, glm::vec2 centre, float pixelHeight,
                             const float rgba[4]) {
    if (!font_ || line.empty() || pixelHeight <= 0.f) return;
    const float scale = pixelHeight / bakedPixels;
    const float left = centre.x - textWidth(line, pixelHeight) * 0.5f;
    // The baseline sits a little below the centre so that capitals look centred.
    const float baseline = centre.y + pixelHeight * 0.33f;
    const engine::Font& metrics = engine::Font::shared();
    // A line's glyphs go in one draw even when an overlay draws it between frames.
    const bool wasBatching = std::exchange(batching_, true);
    float x = 0.f;
    for (const char32_t c : engine::Font::decode(line)) {
        // Control characters take no room and draw nothing, as the layout measures them.
        if (c < 0x20) continue;
        const char32_t shown = metrics.shownAs(c);
        const Font::Glyph& q = font_->glyph(shown);
        // The pen moves as the layout measured the line, so the drawn line is the wrapped one.
        const float pen = left + x * scale;
        x += metrics.advance(shown, bakedPixels);
        if (q.x1 <= q.x0) continue; // a space
        const glm::vec2 low(pen + q.x0 * scale, baseline + q.y0 * scale);
        const glm::vec2 high(pen + q.x1 * scale, baseline + q.y1 * scale);
        quad({(low + high) * 0.5f, (high - low) * 0.5f}, rgba, glyphShape, {q.s0, q.t0, q.s1, q.t1});
    }
    batching_ = wasBatching;
    if (!batching_) flush();
}

void InterfaceRenderer::draw(engine::World& world, const std::vector<const engine::Text3D*>& worldLabels) {
    drawCalls_ = 0;
    ui_ = &world.system<engine::UiSystem>();
    begin(ui_->screenSize());
    batching_ = true;
    drawWorldLabels(world, worldLabels);
    // An open modal card hides the rest of the interface: only it and what it holds are drawn.
    const engine::Panel* modal = ui_->modalPanel();
    world.forEachObject([&](engine::GameObject& object) {
        if (ui_->shownOverModal(object, modal) && object.getComponentInParent<engine::Canvas>())
            drawObject(object);
    });
    batching_ = false;
    flush();
}

// A world label keeps its size in the world as it nears or recedes, within what stays readable on a
// phone and does not swamp the view.
void InterfaceRenderer::drawWorldLabels(engine::World& world,
                                        const std::vector<const engine::Text3D*>& labels) {
    const engine::Camera* camera = engine::Camera::main(world);
    if (!camera) return;
    constexpr float smallest = 36.f, largest = 120.f;
    const float tanHalfView = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    for (const engine::Text3D* label : labels) {
        const engine::Vec3 at = camera->worldToScreenPoint(label->transform().position());
        if (at.z <= std::max(camera->nearClip, 0.001f)) continue; // behind the eye
        // The view is 2 * z * tan(half the angle) high at the label's distance, and the label
        // takes its share of the screen. With a 60 degree view, size 1 at distance 10 on 720
        // pixels gives 1 / 11.55 * 720, about 62 pixels. At distance 30 it would be about 21 and
        // is raised to 36.
        const float pixels = label->characterSize / (at.z * 2.f * tanHalfView) * screen_.y;
        float rgba[4];
        colorOf(label->color, rgba);
        // The camera counts screen heights from the bottom, the interface from the top. A dark copy
        // behind keeps the label legible over the bright sky and the water.
        const glm::vec2 centre{at.x, screen_.y - at.y};
        const float height = std::clamp(pixels, smallest, largest);
        // The shadow's alpha follows the label's, so a label that fades out takes its shadow with
        // it.
        const float shadow[4] = {0.f, 0.f, 0.f, 0.6f * rgba[3]};
        text(label->text, centre + glm::vec2(height * 0.05f), height, shadow);
        text(label->text, centre, height, rgba);
    }
}

void InterfaceRenderer::drawLabel(const engine::Text& label) {
    const std::optional<engine::TextLayout> layout = ui_->layoutText(label);
    if (!layout || label.text.empty()) return;
    float rgba[4];
    colorOf(label.color, rgba);
    float y = layout->box.centre.y - layout->lineHeight * 0.5f * static_cast<float>(layout->lines.size() - 1);
    for (const std::string& line : layout->lines) {
        text(line, {layout->box.centre.x, y}, layout->pixelSize, rgba);
        y += layout->lineHeight;
    }
}

// The pictures a scene can name as an image's sprite; any other sprite is a plain (fillable) colour.
const std::unordered_map<std::string_view, InterfaceRenderer::Picture>& InterfaceRenderer::pictures() {
    static const std::unordered_map<std::string_view, Picture> table = {
        {"joystick", &InterfaceRenderer::drawNothing}, // the stick draws itself where the finger is
        {"star", &InterfaceRenderer::drawStar},          {"lock", &InterfaceRenderer::drawLock},
        {"up", &InterfaceRenderer::drawArrowButton},     {"down", &InterfaceRenderer::drawArrowButton},
        {"spinner", &InterfaceRenderer::drawSpinner},    {"ring", &InterfaceRenderer::drawRound},
        {"disc", &InterfaceRenderer::drawRound},         {"bar", &InterfaceRenderer::drawBar},
        {"form-fish", &InterfaceRenderer::drawFish},     {"form-bee", &InterfaceRenderer::drawBee},
        {"form-person", &InterfaceRenderer::drawPerson}, {"kind-ground", &InterfaceRenderer::drawGroundKind},
        {"kind-air", &InterfaceRenderer::drawAirKind},   {"kind-water", &InterfaceRenderer::drawWaterKind},
    };
    return table;
}

void InterfaceRenderer::drawNothing(const engine::Image&, const ScreenRect&, const float*) {}

void InterfaceRenderer::drawStar(const engine::Image&, const ScreenRect& r, const float* rgba) {
    fill(square(r.centre, r.halfSize.x * 0.75f), shadowInk, Shape::Star);
    fill(square(r.centre, r.halfSize.x * 0.7f), rgba, Shape::Star);
}

// A locked level is darkened and shows a padlock.
void InterfaceRenderer::drawLock(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float side = std::min(r.halfSize.x, r.halfSize.y);
    fill(r, rgba, Shape::Rounded);
    const float grey[4] = {0.85f, 0.85f, 0.88f, 1.f};
    fill(square(r.centre - glm::vec2(0.f, side * 0.22f), side * 0.3f), grey, Shape::Ring);
    fill({r.centre + glm::vec2(0.f, side * 0.15f), {side * 0.38f, side * 0.28f}}, grey, Shape::Rounded);
}

void InterfaceRenderer::drawArrowButton(const engine::Image& image, const ScreenRect& r, const float* rgba) {
    const float side = std::min(r.halfSize.x, r.halfSize.y);
    fill(r, rgba, Shape::Rounded);
    fill(square(r.centre, side * 0.45f), white,
         image.sprite == "up" ? Shape::TriangleUp : Shape::TriangleDown);
}

// A ring or a disc as big as fits the rectangle (markers, the reticle's parts).
void InterfaceRenderer::drawRound(const engine::Image& image, const ScreenRect& r, const float* rgba) {
    fill(square(r.centre, std::min(r.halfSize.x, r.halfSize.y)), rgba,
         image.sprite == "ring" ? Shape::Ring : Shape::Disc);
}

void InterfaceRenderer::drawSpinner(const engine::Image&, const ScreenRect& r, const float* rgba) {
    fill(square(r.centre, std::min(r.halfSize.x, r.halfSize.y)), rgba, Shape::Ring);
}

// A gauge: a dark track and the filled part from the left (a label on it is the scene's own text).
void InterfaceRenderer::drawBar(const engine::Image& image, const ScreenRect& r, const float* rgba) {
    fill(inset(r, -3.f), track, Shape::Rounded);
    fill(leftPart(r, image.fillAmount), rgba, Shape::Rounded);
}

// The forms, as the slider's stops and the enemy list show them: the image's colour is the body's.
void InterfaceRenderer::drawFish(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    fill({r.centre + glm::vec2(s * 0.25f, 0.f), {s * 0.75f, s * 0.45f}}, rgba, Shape::Disc);
    fill({r.centre - glm::vec2(s * 0.7f, 0.f), {s * 0.35f, s * 0.4f}}, rgba, Shape::TriangleDown);
}

void InterfaceRenderer::drawBee(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    const float dark[4] = {0.1f, 0.1f, 0.1f, 1.f};
    fill({r.centre + glm::vec2(-s * 0.35f, -s * 0.45f), {s * 0.4f, s * 0.3f}}, white, Shape::Disc);
    fill({r.centre + glm::vec2(s * 0.35f, -s * 0.45f), {s * 0.4f, s * 0.3f}}, white, Shape::Disc);
    fill({r.centre + glm::vec2(0.f, s * 0.15f), {s * 0.75f, s * 0.5f}}, rgba, Shape::Disc);
    fill({r.centre + glm::vec2(0.f, s * 0.15f), {s * 0.1f, s * 0.45f}}, dark);
}

void InterfaceRenderer::drawPerson(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    const float skin[4] = {1.f, 0.85f, 0.7f, 1.f};
    fill(square(r.centre - glm::vec2(0.f, s * 0.5f), s * 0.38f), skin, Shape::Disc);
    fill({r.centre + glm::vec2(0.f, s * 0.4f), {s * 0.45f, s * 0.5f}}, rgba, Shape::Rounded);
}

// Enemy kinds by where they fight: a tower on the ground, wings in the air, a wave in the water.
void InterfaceRenderer::drawGroundKind(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    fill({r.centre + glm::vec2(0.f, s * 0.35f), {s * 0.8f, s * 0.45f}}, rgba, Shape::Rounded);
    fill(square(r.centre - glm::vec2(0.f, s * 0.3f), s * 0.4f), rgba, Shape::Disc);
}

void InterfaceRenderer::drawAirKind(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    fill({r.centre - glm::vec2(s * 0.45f, 0.f), {s * 0.5f, s * 0.7f}}, rgba, Shape::TriangleUp);
    fill({r.centre + glm::vec2(s * 0.45f, 0.f), {s * 0.5f, s * 0.7f}}, rgba, Shape::TriangleUp);
    fill(square(r.centre, s * 0.3f), rgba, Shape::Disc);
}

void InterfaceRenderer::drawWaterKind(const engine::Image&, const ScreenRect& r, const float* rgba) {
    const float s = std::min(r.halfSize.x, r.halfSize.y);
    fill(square(r.centre - glm::vec2(s * 0.45f, 0.f), s * 0.45f), rgba, Shape::Ring);
    fill(square(r.centre + glm::vec2(s * 0.45f, 0.f), s * 0.45f), rgba, Shape::Ring);
    fill({r.centre + glm::vec2(0.f, s * 0.55f), {s, s * 0.15f}}, rgba, Shape::Rounded);
}

void InterfaceRenderer::drawImage(engine::GameObject& object, const ScreenRect& r) {
    const auto* image = object.getComponent<engine::Image>();
    float rgba[4];
    colorOf(image->color, rgba);
    if (const auto found = pictures().find(image->sprite); found != pictures().end()) {
        (this->*found->second)(*image, r, rgba);
        return;
    }
    fill(leftPart(r, image->fillAmount), rgba,
         object.getComponent<engine::Button>() ? Shape::Rounded : Shape::Rect);
}

// A modal panel is a card with a shadow over the dimmed scene; other panels are plain backdrops.
void InterfaceRenderer::drawPanel(const engine::Panel& panel, const ScreenRect& r) {
    float rgba[4];
    colorOf(panel.color, rgba);
    const bool screen = r.halfSize.x * 2.f >= screen_.x - 1.f && r.halfSize.y * 2.f >= screen_.y - 1.f;
    if (panel.modal) {
        const float dim[4] = {0.f, 0.f, 0.f, 0.6f}, shadow[4] = {0.f, 0.f, 0.f, 0.5f};
        fill({screen_ * 0.5f, screen_ * 0.5f}, dim);
        const float lift = std::max(r.halfSize.y * 0.03f, 4.f);
        fill({r.centre + glm::vec2(lift * 0.5f, lift), r.halfSize + lift * 0.5f}, shadow, Shape::Rounded);
    }
    fill(r, rgba, screen ? Shape::Rect : Shape::Rounded);
}

void InterfaceRenderer::drawObject(engine::GameObject& object) {
    if (!object.activeInHierarchy()) {
        // An earned star shows where the unearned ones are missing.
        const auto* image = object.getComponent<engine::Image>();
        if (image && image->sprite == "star" && object.parent() && object.parent()->activeInHierarchy())
            if (const auto r = ui_->rectOf(object)) {
                const float empty[4] = {0.f, 0.f, 0.f, 0.35f};
                fill(square(r->centre, r->halfSize.x * 0.7f), empty, Shape::Star);
            }
        return;
    }
    for (const auto& component : object.components()) {
        if (auto* image = dynamic_cast<engine::Image*>(component.get())) {
            if (!image->enabled) continue;
            if (const auto r = ui_->rectOf(object)) drawImage(object, *r);
            continue;
        }
        auto* widget = dynamic_cast<engine::Widget*>(component.get());
        if (!widget || !widget->isActiveAndEnabled()) continue;
        const auto found = ui_->screenRect(*widget);
        if (!found) continue;
        const ScreenRect r = *found;
        if (auto* panel = dynamic_cast<engine::Panel*>(widget)) {
            drawPanel(*panel, r);
        } else if (auto* button = dynamic_cast<engine::Button*>(widget)) {
            // A button with a picture is drawn by it; a bare one gets a plain face.
            if (!object.getComponent<engine::Image>()) {
                const float face[4] = {0.86f, 0.86f, 0.88f, button->interactable ? 1.f : 0.5f};
                fill(r, face, Shape::Rounded);
            }
            if (button->isPressed()) {
                const float shade[4] = {0.f, 0.f, 0.f, 0.3f};
                fill(r, shade, Shape::Rounded);
            }
        } else if (auto* slider = dynamic_cast<engine::Slider*>(widget)) {
            const float span = slider->maxValue - slider->minValue;
            const float t =
                span != 0.f ? std::clamp((slider->value - slider->minValue) / span, 0.f, 1.f) : 0.f;
            const ScreenRect bar{r.centre, {r.halfSize.x, std::max(r.halfSize.y * 0.3f, 3.f)}};
            const float done[4] = {0.25f, 0.6f, 0.95f, 1.f}, knob[4] = {0.96f, 0.96f, 0.96f, 1.f};
            fill(bar, track, Shape::Rounded);
            const float hx = bar.centre.x - bar.halfSize.x + 2.f * bar.halfSize.x * t;
            fill({{(bar.centre.x - bar.halfSize.x + hx) * 0.5f, bar.centre.y},
                  {(hx - bar.centre.x + bar.halfSize.x) * 0.5f, bar.halfSize.y}},
                 done, Shape::Rounded);
            fill(square({hx, r.centre.y}, r.halfSize.y * 0.7f), knob, Shape::Disc);
        } else if (auto* toggle = dynamic_cast<engine::Toggle*>(widget)) {
            const float s = std::min(r.halfSize.y, r.halfSize.x) * 0.8f;
            const float box[4] = {0.95f, 0.95f, 0.95f, 1.f}, tick[4] = {0.2f, 0.55f, 0.25f, 1.f};
            const glm::vec2 at(r.centre.x - r.halfSize.x + s, r.centre.y);
            fill(square(at, s), box, Shape::Rounded);
            if (toggle->isOn) fill(square(at, s * 0.6f), tick, Shape::Rounded);
        } else if (auto* stick = dynamic_cast<engine::Joystick*>(widget)) {
            const float scale = r.halfSize.y / std::max(widget->size.y * 0.5f, 1.f);
            const float reach = stick->radius * scale;
            const glm::vec2 origin = stick->isHeld() ? stick->origin() : r.centre;
            const float ring[4] = {1.f, 1.f, 1.f, 0.55f}, knob[4] = {1.f, 1.f, 1.f, 0.85f};
            fill(square(origin, reach), ring, Shape::Ring);
            const glm::vec2 knobAt = origin + glm::vec2(stick->knob().x, -stick->knob().y) * reach;
            fill(square(knobAt, reach * 0.42f), knob, Shape::Disc);
        } else if (auto* label = dynamic_cast<engine::Text*>(widget)) {
            drawLabel(*label);
        }
    }
}

} // namespace app
