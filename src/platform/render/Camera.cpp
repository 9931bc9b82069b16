/*
 * Converts between world space and screen pixels and builds the view volume used for culling. The
 * projection, the ray and the frustum all start from the same transform, vertical angle and
 * aspect, so they must change together to keep agreeing. Screen size is asked of the interface
 * system on each call and not stored here. A camera joins the visibility pass on creation, and the
 * main camera is later looked up through that pass.
 */
#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/VisibilitySystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h" // UiSystem.h needs the whole Widget

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Keeps the ray's start and the frustum's near plane in front of the camera when nearClip is zero
// or negative.
constexpr float minimumNearClip = 1e-4f;
} // namespace

Camera* Camera::main() {
    return main(World::current());
}

Camera* Camera::main(const World& world) {
    // Every camera announces itself to the visibility pass as it is created; without one there is none.
    VisibilitySystem* visibility = world.findSystem<VisibilitySystem>();
    return visibility ? visibility->mainCamera() : nullptr;
}

glm::vec2 Camera::screenSize() const {
    return world().system<UiSystem>().screenSize();
}

float Camera::aspect() const {
    const glm::vec2 size = screenSize();
    return size.y > 0.f ? size.x / size.y : 1.f;
}

// Takes the point into camera space, then divides by depth times the half-angle tangents, which
// maps the view's edges to -1 and 1. At 1280 x 720, a point straight ahead at depth 10 gives (640,
// 360, 10). The returned z is the true depth, not the adjusted divisor.
Vec3 Camera::worldToScreenPoint(const Vec3& point) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (point - transform().position());
    const glm::vec2 size = screenSize();
    const float tanV = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float tanH = tanV * aspect();
    // A point in the camera's own plane has no projection; keep the numbers finite.
    const float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
    const float x = local.x / (z * tanH);
    const float y = local.y / (z * tanV);
    return {(x * 0.5f + 0.5f) * size.x, (y * 0.5f + 0.5f) * size.y, local.z};
}

Camera::Ray Camera::screenPointToRay(const Vec3& screen) const {
    const glm::vec2 size = screenSize();
    const float tanV = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float tanH = tanV * aspect();
    const float x = size.x > 0.f ? screen.x / size.x * 2.f - 1.f : 0.f;
    const float y = size.y > 0.f ? screen.y / size.y * 2.f - 1.f : 0.f;
    // Depth is 1 here, so scaling by the near distance puts the origin on the near plane, not on a
    // sphere around the camera.
    const Vec3 along{x * tanH, y * tanV, 1.f};
    const Quat rotation = transform().rotation();
    return {transform().position() + rotation * (along * std::max(nearClip, minimumNearClip)),
            glm::normalize(rotation * along)};
}

Frustum Camera::viewFrustum() const {
    const float nearPlane = std::max(nearClip, minimumNearClip);
    return Frustum::perspective(transform().position(), transform().rotation(), fieldOfView, aspect(),
                                nearPlane, std::max(farClip, nearPlane));
}

bool Camera::viewFrustumContains(const Bounds& box) const {
    return viewFrustum().intersects(box);
}

void Camera::onCreate() {
    // Visibility events need someone to look; the first camera sets the pass going.
    world().system<VisibilitySystem>().addCamera(*this);
}

void Camera::reflect(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClip", &Camera::nearClip);
    c.field("farClip", &Camera::farClip);
    c.field("clearFlags", &Camera::clearFlags);
    c.field("backgroundColor", &Camera::backgroundColor);
    c.field("depth", &Camera::depth);
}

// Matching is exact, so "skybox" is refused. An unknown name throws before `out` is written.
void FieldCodec<CameraClearFlags>::read(const Json& j, CameraClearFlags& out, ReadContext&) {
    if (!j.is_string()) throwFieldType(j, "\"Skybox\" or \"SolidColor\"");
    const std::string name = j.get<std::string>();
    if (name == "Skybox")
        out = CameraClearFlags::Skybox;
    else if (name == "SolidColor")
        out = CameraClearFlags::SolidColor;
    else
        throw FieldError("unknown clear mode \"" + name + "\" (expected \"Skybox\" or \"SolidColor\")");
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Camera, "Camera")
