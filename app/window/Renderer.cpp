#include "Renderer.h"

#include "ShaderProgram.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "platform/weapon/Weapon.h"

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
#include <optional>

namespace app {
namespace {

// Per vertex: position, normal, colour. Per object (instanced): model matrix, normals' matrix (its
// first column's w: 1 for emissive), colour and flash. The sun, the sky and the ambient light are
// worked out per corner, which is exact on the flat faces most models are made of and cheap on a
// phone; only the highlight and the fog, which change across a large face, are left per pixel.
constexpr const char* meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iFlash;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uEye;
out vec4 vLit;
out vec3 vNormal;
out vec3 vToEye;
flat out float vShine;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vToEye = uEye - world.xyz;
    vec4 color = aColor * iColor;
    vec3 base = mix(color.rgb, iFlash.rgb, clamp(iFlash.a, 0.0, 1.0));
    vec3 n = normalize(mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal);
    // Seen from behind (the water from below), a face is lit as its other side.
    if (dot(n, vToEye) < 0.0) n = -n;
    vNormal = n;
    bool emissive = iNormal0.w >= 0.5;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // A little light from the sky keeps faces turned away from the sun readable.
    float sky = 0.5 + 0.5 * n.y;
    vLit = vec4(emissive ? base : base * (uAmbient + 0.15 * sky + 0.8 * diffuse), color.a);
    vShine = emissive ? 0.0 : 0.25;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* meshFragment = R"(#version 330 core
in vec4 vLit;
in vec3 vNormal;
in vec3 vToEye;
flat in float vShine;
uniform vec3 uLightDir;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    float far = length(vToEye);
    vec3 lit = vLit.rgb;
    if (vShine > 0.0) {
        float facing = max(dot(normalize(vNormal), normalize(vToEye / far - uLightDir)), 0.0);
        // facing to the 48th by squaring: a software rasteriser's pow is a log and an exp per pixel.
        float f2 = facing * facing;
        float f4 = f2 * f2;
        float f16 = f4 * f4 * f4 * f4;
        lit += vec3(f16 * f16 * f16 * vShine);
    }
    if (uFog != 0) lit = mix(uFogColor, lit, clamp(exp(-uFogDensity * far), 0.0, 1.0));
    fragColor = vec4(lit, vLit.a);
}
)";

// Read from right to left: scale, then rotation, then translation. Another order would let the
// scale skew the rotation or stretch the position.
glm::mat4 localMatrix(const engine::Transform& t) {
    return glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.f), t.localScale());
}

// The sky materials are flat colours here: the daylight blue unless the name says otherwise.
glm::vec3 skyColour(std::string name) {
    // Works on its own copy of the name. The unsigned char parameter matters: tolower is undefined
    // for negative values, which a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Tested before "night", so a name with both words gets the water colour.
    if (name.find("water") != std::string::npos) return {0.05f, 0.27f, 0.42f};
    if (name.find("night") != std::string::npos) return {0.03f, 0.04f, 0.1f};
    return {0.53f, 0.76f, 0.96f};
}

// A tracer is at least this many pixels wide on a 720-pixel-high screen, and never thinner in the
// world than the minimum; its glow is wider still, and the muzzle flash stands a little ahead.
constexpr float tracerPixelsAt720 = 3.5f;
constexpr float minimumTracerWidth = 0.05f;
constexpr float glowWidth = 3.f;
constexpr int tracerPieces = 8;
constexpr float flashAhead = 1.5f;
constexpr float flashSize = 0.55f;

glm::vec4 rgba(const engine::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

} // namespace

// Each early return leaves its reason in problem_ and skips the steps below it.
Renderer::Renderer() {
    meshProgram_ = ShaderProgram::link(meshVertex, meshFragment, problem_);
    if (!meshProgram_) return;
    // Looked up once, in the order of Uniform.
    uniforms_ = ShaderProgram::locations(
        meshProgram_, {"uViewProj", "uLightDir", "uAmbient", "uEye", "uFog", "uFogColor", "uFogDensity"});
    interface_ = std::make_unique<InterfaceRenderer>();
    if (!interface_->ready()) {
        problem_ += "the interface's shaders do not build";
        return;
    }
    // The buffer must exist before the library is made, which keeps a copy of its number. It has
    // no storage until drawBatches() first needs some.
    glGenBuffers(1, &instanceBuffer_);
    meshes_ = std::make_unique<MeshLibrary>(instanceBuffer_);
    ready_ = true;
}

// The GL context must still be current here. Program 0, left when linking failed, is ignored by
// glDeleteProgram.
Renderer::~Renderer() {
    meshes_.reset();
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteProgram(meshProgram_);
}

void Renderer::draw(engine::World& world, int drawableWidth, int drawableHeight) {
    if (!ready_) return;
    glViewport(0, 0, drawableWidth, drawableHeight);
    // The scene goes first: it would otherwise paint over the interface, and its walk is what
    // fills worldLabels_.
    drawScene(world, drawableWidth, drawableHeight);
    // Widgets are laid out in window pixels; the viewport maps them onto the back buffer.
    interface_->draw(world, worldLabels_);
}

void Renderer::drawScene(engine::World& world, int width, int height) {
    drawCalls_ = 0;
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
    glDepthMask(GL_TRUE);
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
    const glm::vec3 eyePosition = eye.position();
    // What one pixel of a 720-pixel-high view spans per metre of distance, times the tracer's width.
    metresPerTracerWidth_ =
        tracerPixelsAt720 / 720.f * 2.f * std::tan(glm::radians(camera->fieldOfView) * 0.5f);

    dataRoot_ = world.scenes().dataRoot();
    const float nearClip = std::max(camera->nearClip, 0.001f);
    view_ = engine::Frustum::perspective(eyePosition, eye.rotation(), camera->fieldOfView, aspect, nearClip,
                                         std::max(camera->farClip, nearClip));
    gather(world, eyePosition);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(uniforms_[Uniform::ViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 sun = glm::normalize(glm::vec3(0.35f, -1.f, 0.45f));
    glUniform3fv(uniforms_[Uniform::LightDir], 1, glm::value_ptr(sun));
    glUniform3f(uniforms_[Uniform::Ambient], look.ambientLight.r, look.ambientLight.g, look.ambientLight.b);
    glUniform3fv(uniforms_[Uniform::Eye], 1, glm::value_ptr(eyePosition));
    glUniform1i(uniforms_[Uniform::Fog], look.fog ? 1 : 0);
    glUniform3f(uniforms_[Uniform::FogColor], look.fogColor.r, look.fogColor.g, look.fogColor.b);
    glUniform1f(uniforms_[Uniform::FogDensity], look.fogDensity);
    drawBatches(batches_);
    // Shots glow over everything, the shooter's own body too: a follow camera looks along the shot,
    // past the hero's back, and would otherwise see little of it.
    glDisable(GL_DEPTH_TEST);
    drawBatches(glows_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::gather(engine::World& world, const glm::vec3& eye) {
    drawnObjects_ = 0;
    batches_.clear();
    glows_.clear();
    worldLabels_.clear();
    for (const auto& root : world.roots())
        gatherObject(*root, glm::mat4(1.f), eye);
    batches_.finish();
    glows_.finish();
}

void Renderer::gatherObject(engine::GameObject& object, const glm::mat4& parent, const glm::vec3& eye) {
    if (!object.activeSelf()) return;
    const glm::mat4 here = parent * localMatrix(object.transform());
    bool posed = false;
    engine::PoseSample pose;
    for (const auto& component : object.components()) {
        if (auto* effect = dynamic_cast<engine::ParticleEffect*>(component.get())) {
            if (effect->enabled()) gatherPuffs(*effect, here, eye);
            continue;
        }
        if (auto* weapon = dynamic_cast<engine::Weapon*>(component.get())) {
            gatherTracer(*weapon, eye);
            continue;
        }
        if (auto* label = dynamic_cast<engine::Text3D*>(component.get())) {
            if (!label->text.empty()) worldLabels_.push_back(label);
            continue;
        }
        auto* renderer = dynamic_cast<engine::MeshRenderer*>(component.get());
        if (!renderer || !renderer->enabled) continue;
        if (!posed) pose = engine::AnimationSystem::poseOf(object), posed = true;
        Instance instance;
        instance.model = here * glm::translate(glm::mat4(1.f), pose.offset) * glm::mat4_cast(pose.rotation) *
                         glm::scale(glm::mat4(1.f), pose.scale);
        const glm::mat3 linear(instance.model);
        // A model squashed flat on some axis has no inverse and nothing to show.
        if (std::abs(glm::determinant(linear)) < 1e-12f) continue;
        const glm::mat3 normal = glm::transpose(glm::inverse(linear));
        for (int column = 0; column < 3; ++column)
            instance.normal[column] = glm::vec4(normal[column], 0.f);
        instance.normal[0].w = renderer->emissive ? 1.f : 0.f;
        instance.color = rgba(renderer->color);
        instance.flash =
            glm::vec4(pose.flash.r, pose.flash.g, pose.flash.b, std::clamp(pose.flash.a, 0.f, 1.f));
        const int mesh = meshes_->find(renderer->model, renderer->mesh, dataRoot_);
        if (!inView(mesh, instance.model)) continue;
        const bool translucent = renderer->color.a < 1.f || meshes_->at(mesh).translucent;
        const bool surface = mesh == meshes_->primitive(engine::PrimitiveMesh::Plane);
        batches_.add(mesh, instance, translucent, surface, eye);
    }
    for (const auto& child : object.children())
        gatherObject(*child, here, eye);
}

void Renderer::gatherPuffs(const engine::ParticleEffect& effect, const glm::mat4& here,
                           const glm::vec3& eye) {
    puffs_.clear();
    effect.puffsAt(effect.age(), puffs_);
    const int sphere = meshes_->primitive(engine::PrimitiveMesh::Sphere);
    for (const engine::ParticleEffect::Puff& puff : puffs_) {
        if (!(puff.width > 0.f) || puff.color.a <= 0.f) continue;
        Instance instance;
        const glm::vec3 at(here * glm::vec4(puff.offset, 1.f));
        instance.model = glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(puff.width));
        if (!inView(sphere, instance.model)) continue;
        for (int column = 0; column < 3; ++column)
            instance.normal[column][column] = 1.f / puff.width;
        instance.normal[0].w = 1.f; // puffs glow: they are not lit
        instance.color = rgba(puff.color);
        batches_.add(sphere, instance, true, false, eye);
    }
}

void Renderer::gatherTracer(const engine::Weapon& weapon, const glm::vec3& eye) {
    // A ray shot is instant: its way shows for a few frames, glowing, with a flash at the muzzle.
    constexpr float shown = 0.12f;
    const engine::Weapon::RayShot& shot = weapon.lastRayShot();
    const float since = engine::Time::time() - shot.time;
    if (shot.time < 0.f || since < 0.f || since > shown) return;
    const glm::vec3 way = shot.to - shot.from;
    const float length = glm::length(way);
    if (length < 1e-3f) return;
    const glm::vec3 direction = way / length;
    const float fade = 1.f - since / shown;
    const glm::quat turn = engine::lookRotation(direction);
    const int cube = meshes_->primitive(engine::PrimitiveMesh::Cube);
    const int sphere = meshes_->primitive(engine::PrimitiveMesh::Sphere);
    // Pieces nearer the eye are shorter, so that each is as wide on the screen at its far end as at
    // its near one: the tracer keeps its width in pixels all the way out.
    for (int piece = 0; piece < tracerPieces; ++piece) {
        const float t0 = std::pow(static_cast<float>(piece) / tracerPieces, 2.f);
        const float t1 = std::pow(static_cast<float>(piece + 1) / tracerPieces, 2.f);
        const glm::vec3 a = shot.from + way * t0, b = shot.from + way * t1;
        const float far = std::max(glm::distance(a, eye), glm::distance(b, eye));
        const float core = std::max(minimumTracerWidth, far * metresPerTracerWidth_);
        const glm::mat4 along = glm::translate(glm::mat4(1.f), (a + b) * 0.5f) * glm::mat4_cast(turn);
        const float span = glm::distance(a, b);
        addGlow(cube, along, {core * glowWidth, core * glowWidth, span}, {1.f, 0.75f, 0.3f, 0.3f * fade},
                eye);
        addGlow(cube, along, {core, core, span}, {1.f, 0.95f, 0.7f, 0.95f * fade}, eye);
    }
    // The flash stands ahead of the muzzle, clear of the hero's body that the follow camera looks past.
    const glm::vec3 flashAt = shot.from + direction * std::min(flashAhead, length * 0.5f);
    const float size = flashSize * (0.5f + 0.5f * fade);
    const glm::mat4 flash = glm::translate(glm::mat4(1.f), flashAt) * glm::mat4_cast(turn);
    addGlow(sphere, flash, glm::vec3(size * 1.8f), {1.f, 0.6f, 0.15f, 0.35f * fade}, eye);
    addGlow(sphere, flash, {size, size, size * 1.6f}, {1.f, 0.92f, 0.55f, 0.95f * fade}, eye);
}

void Renderer::addGlow(int mesh, const glm::mat4& place, const glm::vec3& size, const glm::vec4& colour,
                       const glm::vec3& eye) {
    Instance instance;
    instance.model = place * glm::scale(glm::mat4(1.f), size);
    if (!inView(mesh, instance.model)) return;
    for (int column = 0; column < 3; ++column)
        instance.normal[column][column] = 1.f;
    instance.normal[0].w = 1.f; // it glows: not lit
    instance.color = colour;
    glows_.add(mesh, instance, true, false, eye);
}

bool Renderer::inView(int mesh, const glm::mat4& model) {
    // What the camera cannot see costs the card its corners and the CPU its instance upload.
    if (!view_.intersects(meshes_->at(mesh).bounds.transformed(model))) return false;
    ++drawnObjects_;
    return true;
}

void Renderer::drawBatches(const DrawBatches& batches) {
    const std::vector<Instance>& instances = batches.instances();
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = instances.size() * sizeof(Instance);
    // The buffer grows by doubling and is refilled whole each frame.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    std::optional<bool> seeThrough;
    for (const DrawBatches::Batch& batch : batches.batches()) {
        // See-through objects are tested against the opaque scene but do not hide each other; opaque
        // ones are not blended, which spares every pixel a read of what is under it.
        if (seeThrough != batch.translucent) {
            seeThrough = batch.translucent;
            glDepthMask(batch.translucent ? GL_FALSE : GL_TRUE);
            if (batch.translucent)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
        }
        meshes_->bindInstances(batch.mesh, batch.first * sizeof(Instance));
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_->at(batch.mesh).count,
                              static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
}

} // namespace app
