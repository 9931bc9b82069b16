#include "Renderer.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <numbers>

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

} // namespace

Renderer::Renderer() {
    meshProgram_ = link(meshVertex, meshFragment, problem_);
    if (!meshProgram_) return;
    // Looked up once: the names are the shader's own.
    static constexpr const char* uniformNames[] = {"uViewProj", "uLightDir", "uAmbient",    "uEye",
                                                   "uFog",      "uFogColor", "uFogDensity", "uModel",
                                                   "uNormal",   "uColor"};
    for (size_t i = 0; i < uniforms_.size(); ++i)
        uniforms_[i] = glGetUniformLocation(meshProgram_, uniformNames[i]);
    interface_ = std::make_unique<InterfaceRenderer>();
    if (!interface_->ready()) {
        problem_ += "the interface's shaders do not build";
        return;
    }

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

    ready_ = true;
}

Renderer::~Renderer() {
    for (Mesh& mesh : meshes_) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    glDeleteProgram(meshProgram_);
}

void Renderer::draw(engine::World& world, int drawableWidth, int drawableHeight) {
    if (!ready_) return;
    glViewport(0, 0, drawableWidth, drawableHeight);
    drawScene(world, drawableWidth, drawableHeight);
    // Widgets are laid out in window pixels; the viewport maps them onto the back buffer.
    interface_->draw(world);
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
    glUniformMatrix4fv(uniforms_.at(Uniform::ViewProj), 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 sun = glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    glUniform3fv(uniforms_.at(Uniform::LightDir), 1, glm::value_ptr(sun));
    glUniform3f(uniforms_.at(Uniform::Ambient), look.ambientLight.r, look.ambientLight.g,
                look.ambientLight.b);
    const glm::vec3 eyePosition = eye.position();
    glUniform3fv(uniforms_.at(Uniform::Eye), 1, glm::value_ptr(eyePosition));
    glUniform1i(uniforms_.at(Uniform::Fog), look.fog ? 1 : 0);
    glUniform3f(uniforms_.at(Uniform::FogColor), look.fogColor.r, look.fogColor.g, look.fogColor.b);
    glUniform1f(uniforms_.at(Uniform::FogDensity), look.fogDensity);
    const GLint modelAt = uniforms_.at(Uniform::Model);
    const GLint normalAt = uniforms_.at(Uniform::Normal);
    const GLint colorAt = uniforms_.at(Uniform::Color);
    drawCalls_ = 0;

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
            ++drawCalls_;
        }
        for (const auto& child : object.children())
            self(self, *child, here);
    };
    for (const auto& root : world.roots())
        visit(visit, *root, glm::mat4(1.f));
    glBindVertexArray(0);
}

} // namespace app
