#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"
#include "platform/render/Bounds.h"
#include "platform/render/Frustum.h"

#include <glm/vec2.hpp>

namespace engine {

class World;

// What the camera shows behind the scene: the render settings' sky, or its background colour.
enum class CameraClearFlags { Skybox, SolidColor };

// A perspective camera at its object's position, looking along the object's forward axis. Screen
// points are in pixels from the bottom-left corner of the screen, whose size is the interface's
// (UiSystem::screenSize, 1280 x 720 until the front end sets it); their z is the depth in world
// units along the camera's forward axis.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    float depth = 0.f; // drawing order among cameras, lowest first

    // The first enabled camera on an active object tagged "MainCamera" (scene order), or null.
    static Camera* main();
    static Camera* main(const World& world);

    glm::vec2 screenSize() const;
    float aspect() const;

    // A point behind the camera gets a negative z; its x and y are then mirrored through the
    // centre, as the perspective divide leaves them.
    Vec3 worldToScreenPoint(const Vec3& point) const;
    struct Ray {
        Vec3 origin{0.f};
        Vec3 direction{0.f, 0.f, 1.f}; // unit length
    };
    // From the near plane through the screen point (its z is ignored).
    Ray screenPointToRay(const Vec3& screen) const;

    Frustum viewFrustum() const;
    bool viewFrustumContains(const Bounds& box) const;

    void onCreate() override;
    static void reflect(ClassBuilder<Camera>& c);
};

// Scene form: "Skybox" or "SolidColor".
template <> struct FieldCodec<CameraClearFlags> {
    static void read(const Json& j, CameraClearFlags& out, ReadContext&);
    static Json write(const CameraClearFlags& flags) {
        return flags == CameraClearFlags::Skybox ? "Skybox" : "SolidColor";
    }
    static void remap(CameraClearFlags&, const RemapContext&) {}
};

} // namespace engine
