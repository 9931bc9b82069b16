#include "Renderer.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <iterator>
#include <numbers>
#include <stb/stb_truetype.h>

namespace app {
namespace {

using engine::Vec3;

constexpr const char* meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* meshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // A little light from the sky keeps faces turned away from the sun readable.
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = uColor.rgb * (uAmbient + 0.15 * sky + 0.8 * diffuse);
    if (uFog != 0) {
        float f = exp(-uFogDensity * distance(vWorld, uEye));
        lit = mix(uFogColor, lit, clamp(f, 0.0, 1.0));
    }
    fragColor = vec4(lit, uColor.a);
}
)";

constexpr const char* flatVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;
uniform vec2 uScreen;
void main() {
    vec2 p = mix(uRect.xy, uRect.zw, aPos);
    vec2 ndc = p / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

constexpr const char* flatFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

constexpr const char* textVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vec2 ndc = aPosUv.xy / uScreen * 2.0 - 1.0;
    vUv = aPosUv.zw;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

constexpr const char* textFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb, uColor.a * texture(uAtlas, vUv).r); }
)";

constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int atlasSize = 512;
constexpr float bakedPixels = 32.f;
constexpr int firstGlyph = 32;
constexpr int glyphCount = 96;
// A picture without a widget of its own, away from its canvas centre: a widget's default size.
constexpr glm::vec2 bareImageSize{160.f, 60.f};

unsigned compile(GLenum kind, const char* source, std::string& problem) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        problem += log;
    }
    return shader;
}

unsigned link(const char* vertex, const char* fragment, std::string& problem) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, problem);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, problem);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        problem += log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

// A ring of a surface of revolution about y: its height and radius, and the normal's up and out parts.
struct Ring {
    float y, radius, normalUp, normalOut;
};

constexpr int segments = 32;

std::vector<Vertex> lathe(const std::vector<Ring>& rings, Vec3 stretch = Vec3(1.f)) {
    std::vector<Vertex> out;
    auto at = [&](const Ring& r, int s) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
        const Vec3 p(r.radius * std::cos(a), r.y, r.radius * std::sin(a));
        const Vec3 n(r.normalOut * std::cos(a), r.normalUp, r.normalOut * std::sin(a));
        // A stretched sphere's normals shrink where its surface grows.
        return Vertex{p * stretch, glm::normalize(n / stretch)};
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            const Vertex a = at(rings[i], s), b = at(rings[i], s + 1);
            const Vertex c = at(rings[i + 1], s), d = at(rings[i + 1], s + 1);
            out.insert(out.end(), {a, c, b, b, c, d});
        }
    return out;
}

std::vector<Ring> sphereRings(float halfGap) {
    constexpr int stacks = 16;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / stacks;
        const float up = std::cos(phi), out = std::sin(phi);
        // A capsule is a sphere cut at its equator with the halves pulled apart.
        if (halfGap > 0.f && i == stacks / 2) {
            rings.push_back({halfGap, 0.5f, 0.f, 1.f});
            rings.push_back({-halfGap, 0.5f, 0.f, 1.f});
            continue;
        }
        rings.push_back({0.5f * up + (i < stacks / 2 ? halfGap : -halfGap), 0.5f * out, up, out});
    }
    return rings;
}

std::vector<Vertex> box() {
    std::vector<Vertex> out;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.f, 1.f}) {
            const Vec3 n = axes[axis] * side;
            const Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
            const Vec3 c = n * 0.5f;
            const Vertex a{c - u - v, n}, b{c + u - v, n}, d{c + u + v, n}, e{c - u + v, n};
            out.insert(out.end(), {a, b, d, a, d, e});
        }
    return out;
}

std::vector<Vertex> flat(Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
    const Vertex a{centre - u - v, n}, b{centre + u - v, n}, c{centre + u + v, n}, d{centre - u + v, n};
    return {a, b, c, a, c, d};
}

std::vector<Vertex> modelOf(engine::PrimitiveMesh mesh) {
    using engine::PrimitiveMesh;
    switch (mesh) {
    case PrimitiveMesh::Cube:
        return box();
    case PrimitiveMesh::Sphere:
        return lathe(sphereRings(0.f));
    case PrimitiveMesh::Capsule:
        return lathe(sphereRings(0.5f));
    case PrimitiveMesh::Cylinder:
        return lathe({{1.f, 0.f, 1.f, 0.f},
                      {1.f, 0.5f, 1.f, 0.f},
                      {1.f, 0.5f, 0.f, 1.f},
                      {-1.f, 0.5f, 0.f, 1.f},
                      {-1.f, 0.5f, -1.f, 0.f},
                      {-1.f, 0.f, -1.f, 0.f}});
    case PrimitiveMesh::Plane:
        return flat(Vec3(0.f), {5.f, 0.f, 0.f}, {0.f, 0.f, 5.f}, {0.f, 1.f, 0.f});
    case PrimitiveMesh::Quad:
        return flat(Vec3(0.f), {0.5f, 0.f, 0.f}, {0.f, 0.5f, 0.f}, {0.f, 0.f, -1.f});
    case PrimitiveMesh::Ellipsoid:
        return lathe(sphereRings(0.f), {1.f, 0.7f, 1.5f});
    }
    return box();
}

glm::mat4 localMatrix(const engine::Transform& t) {
    return glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.f), t.localScale());
}

// The sky materials are flat colours here: the daylight blue unless the name says otherwise.
glm::vec3 skyColour(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("water") != std::string::npos) return {0.05f, 0.27f, 0.42f};
    if (name.find("night") != std::string::npos) return {0.03f, 0.04f, 0.1f};
    return {0.53f, 0.76f, 0.96f};
}

void colorOf(const engine::Color& c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

} // namespace

struct Renderer::Font {
    std::array<stbtt_bakedchar, glyphCount> glyphs{};
    GLuint texture = 0;
};

Renderer::Renderer() {
    meshProgram_ = link(meshVertex, meshFragment, problem_);
    flatProgram_ = link(flatVertex, flatFragment, problem_);
    textProgram_ = link(textVertex, textFragment, problem_);
    if (!meshProgram_ || !flatProgram_ || !textProgram_) return;

    for (size_t i = 0; i < meshes_.size(); ++i) {
        const std::vector<Vertex> vertices = modelOf(static_cast<engine::PrimitiveMesh>(i));
        Mesh& mesh = meshes_[i];
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        mesh.count = static_cast<int>(vertices.size());
    }

    const float unit[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof unit, unit, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &textVao_);
    glGenBuffers(1, &textVbo_);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);

    // Labels are a nicety: without the font the interface still works, only unlabelled.
    std::ifstream in(fontFile, std::ios::binary);
    const std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (!ttf.empty()) {
        auto font = std::make_unique<Font>();
        std::vector<unsigned char> bitmap(atlasSize * atlasSize);
        if (stbtt_BakeFontBitmap(ttf.data(), 0, bakedPixels, bitmap.data(), atlasSize, atlasSize, firstGlyph,
                                 glyphCount, font->glyphs.data()) != 0) {
            glGenTextures(1, &font->texture);
            glBindTexture(GL_TEXTURE_2D, font->texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize, atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         bitmap.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            font_ = std::move(font);
        }
    }
    ready_ = true;
}

Renderer::~Renderer() {
    for (Mesh& mesh : meshes_) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &textVbo_);
    glDeleteVertexArrays(1, &textVao_);
    if (font_) glDeleteTextures(1, &font_->texture);
    glDeleteProgram(meshProgram_);
    glDeleteProgram(flatProgram_);
    glDeleteProgram(textProgram_);
}

void Renderer::draw(engine::World& world, int drawableWidth, int drawableHeight) {
    if (!ready_) return;
    glViewport(0, 0, drawableWidth, drawableHeight);
    drawScene(world, drawableWidth, drawableHeight);
    drawInterface(world, drawableWidth, drawableHeight);
}

void Renderer::drawScene(engine::World& world, int width, int height) {
    const engine::Camera* camera = engine::Camera::main(world);
    const engine::RenderSettings& look = world.system<engine::RenderSettings>();
    glm::vec3 clear(0.f);
    if (camera) {
        const engine::Color& bg = camera->backgroundColor;
        clear = camera->clearFlags == engine::CameraClearFlags::Skybox ? skyColour(look.skybox)
                                                                       : glm::vec3(bg.r, bg.g, bg.b);
    }
    glClearColor(clear.x, clear.y, clear.z, 1.f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    const engine::Transform& eye = camera->transform();
    // Our world is left-handed with z forward; GL's eye space looks down -z, so mirror z after the view.
    const glm::mat4 cameraWorld =
        glm::translate(glm::mat4(1.f), eye.position()) * glm::mat4_cast(eye.rotation());
    const glm::mat4 view = glm::scale(glm::mat4(1.f), {1.f, 1.f, -1.f}) * glm::inverse(cameraWorld);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const glm::mat4 projection = glm::perspective(glm::radians(camera->fieldOfView), aspect,
                                                  std::max(camera->nearClip, 0.001f), camera->farClip);
    const glm::mat4 viewProj = projection * view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj));
    const glm::vec3 sun = glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    glUniform3fv(glGetUniformLocation(meshProgram_, "uLightDir"), 1, glm::value_ptr(sun));
    glUniform3f(glGetUniformLocation(meshProgram_, "uAmbient"), look.ambientLight.r, look.ambientLight.g,
                look.ambientLight.b);
    const glm::vec3 eyePosition = eye.position();
    glUniform3fv(glGetUniformLocation(meshProgram_, "uEye"), 1, glm::value_ptr(eyePosition));
    glUniform1i(glGetUniformLocation(meshProgram_, "uFog"), look.fog ? 1 : 0);
    glUniform3f(glGetUniformLocation(meshProgram_, "uFogColor"), look.fogColor.r, look.fogColor.g,
                look.fogColor.b);
    glUniform1f(glGetUniformLocation(meshProgram_, "uFogDensity"), look.fogDensity);
    const GLint modelAt = glGetUniformLocation(meshProgram_, "uModel");
    const GLint normalAt = glGetUniformLocation(meshProgram_, "uNormal");
    const GLint colorAt = glGetUniformLocation(meshProgram_, "uColor");

    auto visit = [&](auto& self, engine::GameObject& object, const glm::mat4& parent) -> void {
        if (!object.activeSelf()) return;
        const glm::mat4 here = parent * localMatrix(object.transform());
        for (engine::MeshRenderer* renderer : object.getComponents<engine::MeshRenderer>()) {
            if (!renderer->enabled) continue;
            const engine::PoseSample pose = engine::AnimationSystem::poseOf(object);
            const glm::mat4 model = here * glm::translate(glm::mat4(1.f), pose.offset) *
                                    glm::mat4_cast(pose.rotation) * glm::scale(glm::mat4(1.f), pose.scale);
            const glm::mat3 linear(model);
            // A model squashed flat on some axis has no inverse and nothing to show.
            if (std::abs(glm::determinant(linear)) < 1e-12f) continue;
            const glm::mat3 normal = glm::transpose(glm::inverse(linear));
            const engine::Color& c = renderer->color;
            const glm::vec3 base =
                glm::mix(glm::vec3(c.r, c.g, c.b), glm::vec3(pose.flash.r, pose.flash.g, pose.flash.b),
                         std::clamp(pose.flash.a, 0.f, 1.f));
            glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(normalAt, 1, GL_FALSE, glm::value_ptr(normal));
            glUniform4f(colorAt, base.x, base.y, base.z, c.a);
            const Mesh& mesh = meshes_[static_cast<size_t>(renderer->mesh)];
            glBindVertexArray(mesh.vao);
            glDrawArrays(GL_TRIANGLES, 0, mesh.count);
        }
        for (const auto& child : object.children())
            self(self, *child, here);
    };
    for (const auto& root : world.roots())
        visit(visit, *root, glm::mat4(1.f));
    glBindVertexArray(0);
}

void Renderer::rect(float x0, float y0, float x1, float y1, const float rgba[4]) {
    if (rgba[3] <= 0.f || x1 <= x0 || y1 <= y0) return;
    glUseProgram(flatProgram_);
    glUniform4f(glGetUniformLocation(flatProgram_, "uRect"), x0, y0, x1, y1);
    glUniform2f(glGetUniformLocation(flatProgram_, "uScreen"), screenW_, screenH_);
    glUniform4fv(glGetUniformLocation(flatProgram_, "uColor"), 1, rgba);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Renderer::text(std::string_view line, float centreX, float centreY, float pixelHeight,
                    const float rgba[4]) {
    if (!font_ || line.empty() || pixelHeight <= 0.f) return;
    const float scale = pixelHeight / bakedPixels;
    float width = 0.f;
    for (const char ch : line) {
        const int index = static_cast<unsigned char>(ch) - firstGlyph;
        if (index >= 0 && index < glyphCount) width += font_->glyphs[static_cast<size_t>(index)].xadvance;
    }
    std::vector<float> vertices;
    float x = 0.f, y = 0.f;
    const float left = centreX - width * scale * 0.5f;
    // The baseline sits a little below the centre so that capitals look centred.
    const float baseline = centreY + pixelHeight * 0.35f;
    for (const char ch : line) {
        const int index = static_cast<unsigned char>(ch) - firstGlyph;
        if (index < 0 || index >= glyphCount) continue;
        stbtt_aligned_quad q;
        stbtt_GetBakedQuad(font_->glyphs.data(), atlasSize, atlasSize, index, &x, &y, &q, 1);
        const float x0 = left + q.x0 * scale, x1 = left + q.x1 * scale;
        const float y0 = baseline + q.y0 * scale, y1 = baseline + q.y1 * scale;
        vertices.insert(vertices.end(), {x0, y0, q.s0, q.t0, x1, y0, q.s1, q.t0, x1, y1, q.s1, q.t1,
                                         x0, y0, q.s0, q.t0, x1, y1, q.s1, q.t1, x0, y1, q.s0, q.t1});
    }
    if (vertices.empty()) return;
    glUseProgram(textProgram_);
    glUniform2f(glGetUniformLocation(textProgram_, "uScreen"), screenW_, screenH_);
    glUniform4fv(glGetUniformLocation(textProgram_, "uColor"), 1, rgba);
    glUniform1i(glGetUniformLocation(textProgram_, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_->texture);
    glBindVertexArray(textVao_);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
}

void Renderer::drawInterface(engine::World& world, int, int) {
    engine::UiSystem& ui = world.system<engine::UiSystem>();
    // Widgets are laid out in window pixels; the viewport maps them onto the back buffer.
    screenW_ = ui.screenSize().x;
    screenH_ = ui.screenSize().y;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // An image's rectangle is its object's widget's; a bare image fills its canvas when centred on it,
    // else takes a widget's default size.
    auto imageRect = [&](engine::GameObject& object) -> std::optional<engine::ScreenRect> {
        if (const auto* widget = object.getComponent<engine::Widget>()) return ui.screenRect(*widget);
        const engine::Canvas* canvas = object.getComponentInParent<engine::Canvas>();
        if (!canvas) return std::nullopt;
        const engine::Transform& frame = canvas->transform();
        const Vec3 local = frame.inverseTransformPoint(object.transform().position());
        const bool centred = std::abs(local.x) < 0.5f && std::abs(local.y) < 0.5f;
        const glm::vec2 size = centred ? canvas->referenceResolution : bareImageSize;
        const Vec3 scale = object.transform().lossyScale();
        const Vec3 frameScale = frame.lossyScale();
        if (frameScale.x == 0.f || frameScale.y == 0.f) return std::nullopt;
        const glm::vec2 half =
            glm::abs(size * glm::vec2(scale.x / frameScale.x, scale.y / frameScale.y)) * 0.5f;
        return engine::ScreenRect{ui.canvasToScreen(*canvas, {local.x, local.y}),
                                  half * canvas->scaleFactor(ui.screenSize())};
    };

    world.forEachObject([&](engine::GameObject& object) {
        if (!object.activeInHierarchy() || !object.getComponentInParent<engine::Canvas>()) return;
        const bool hasImage = object.getComponent<engine::Image>() != nullptr;
        for (const auto& component : object.components()) {
            float rgba[4];
            if (auto* image = dynamic_cast<engine::Image*>(component.get())) {
                if (!image->enabled) continue;
                const auto r = imageRect(object);
                if (!r) continue;
                colorOf(image->color, rgba);
                const float fill = std::clamp(image->fillAmount, 0.f, 1.f);
                const float x0 = r->centre.x - r->halfSize.x;
                rect(x0, r->centre.y - r->halfSize.y, x0 + 2.f * r->halfSize.x * fill,
                     r->centre.y + r->halfSize.y, rgba);
                continue;
            }
            auto* widget = dynamic_cast<engine::Widget*>(component.get());
            if (!widget || !widget->isActiveAndEnabled()) continue;
            const auto r = ui.screenRect(*widget);
            if (!r) continue;
            const float x0 = r->centre.x - r->halfSize.x, x1 = r->centre.x + r->halfSize.x;
            const float y0 = r->centre.y - r->halfSize.y, y1 = r->centre.y + r->halfSize.y;
            if (auto* panel = dynamic_cast<engine::Panel*>(widget)) {
                colorOf(panel->color, rgba);
                rect(x0, y0, x1, y1, rgba);
            } else if (auto* button = dynamic_cast<engine::Button*>(widget)) {
                // A button with a picture is drawn by it; a bare one gets a plain face.
                if (!hasImage) {
                    const float face[4] = {0.86f, 0.86f, 0.88f, button->interactable ? 1.f : 0.5f};
                    rect(x0, y0, x1, y1, face);
                }
                if (button->isPressed()) {
                    const float shade[4] = {0.f, 0.f, 0.f, 0.25f};
                    rect(x0, y0, x1, y1, shade);
                }
            } else if (auto* slider = dynamic_cast<engine::Slider*>(widget)) {
                const float span = slider->maxValue - slider->minValue;
                const float t =
                    span != 0.f ? std::clamp((slider->value - slider->minValue) / span, 0.f, 1.f) : 0.f;
                const float cy = r->centre.y, track = std::max(r->halfSize.y * 0.35f, 2.f);
                const float back[4] = {0.25f, 0.25f, 0.28f, 0.9f}, done[4] = {0.25f, 0.6f, 0.95f, 1.f};
                const float knob[4] = {0.95f, 0.95f, 0.95f, 1.f};
                rect(x0, cy - track, x1, cy + track, back);
                const float hx = x0 + (x1 - x0) * t;
                rect(x0, cy - track, hx, cy + track, done);
                rect(hx - r->halfSize.y * 0.6f, y0, hx + r->halfSize.y * 0.6f, y1, knob);
            } else if (auto* toggle = dynamic_cast<engine::Toggle*>(widget)) {
                const float side = std::min(r->halfSize.y, r->halfSize.x);
                const float box[4] = {0.95f, 0.95f, 0.95f, 1.f}, tick[4] = {0.2f, 0.55f, 0.25f, 1.f};
                rect(x0, r->centre.y - side, x0 + 2.f * side, r->centre.y + side, box);
                if (toggle->isOn)
                    rect(x0 + side * 0.4f, r->centre.y - side * 0.6f, x0 + side * 1.6f,
                         r->centre.y + side * 0.6f, tick);
            } else if (auto* label = dynamic_cast<engine::Text*>(widget)) {
                const engine::Canvas* canvas = object.getComponentInParent<engine::Canvas>();
                const float pixels = label->fontSize * canvas->scaleFactor(ui.screenSize());
                colorOf(label->color, rgba);
                // Lines stack around the rectangle's centre.
                std::vector<std::string_view> lines;
                std::string_view rest = label->text;
                for (size_t cut; (cut = rest.find('\n')) != std::string_view::npos;
                     rest.remove_prefix(cut + 1))
                    lines.push_back(rest.substr(0, cut));
                lines.push_back(rest);
                const float lineHeight = pixels * 1.2f;
                float cy = r->centre.y - lineHeight * 0.5f * static_cast<float>(lines.size() - 1);
                for (std::string_view line : lines) {
                    text(line, r->centre.x, cy, pixels, rgba);
                    cy += lineHeight;
                }
            }
        }
    });
    glBindVertexArray(0);
}

} // namespace app
