#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;
class Camera;
class GameObject;
class MeshRenderer;
class World;

// Once a frame, after the late updates, finds which enabled mesh renderers on active objects the
// main camera's view touches, and tells the behaviours of a renderer's object when it comes into
// view (onVisible) and when it leaves it (onInvisible): also by being switched off, deactivated,
// or losing its camera. Every behaviour of the object hears it, enabled or not, so one that
// switched itself off out of view can switch itself on again. Pure math: it runs headless too.
//
// Only objects with a behaviour that overrides onVisible or onInvisible are looked at (the world
// keeps that list), so a renderer elsewhere never counts as visible. The cameras announce
// themselves when they are created, so finding the main one walks no objects.
class VisibilitySystem : public EngineSystem {
public:
    explicit VisibilitySystem(World& world) : world_(world) {}

    void present() override;
    size_t visibleCount() const { return visible_.size(); }

    // Called by each camera as it is created; the main one is picked from these.
    void addCamera(Camera& camera);
    // The first enabled camera on an active object tagged "MainCamera" (scene order), or null.
    Camera* mainCamera();

private:
    void findInView(const Camera& camera);
    static void tell(GameObject& object, void (Behaviour::*hook)(), const char* name);

    World& world_;
    std::vector<Ref<Camera>> cameras_;
    // This pass's and the last pass's renderers in view; kept to reuse their storage.
    std::vector<Ref<MeshRenderer>> visible_;
    std::vector<Ref<MeshRenderer>> inView_;
    std::vector<Ref<MeshRenderer>> left_;
    std::vector<Ref<MeshRenderer>> entered_;
    uint64_t pass_ = 0;
};

} // namespace engine
