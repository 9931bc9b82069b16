#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

#include <vector>

namespace engine {

class Behaviour;
class GameObject;
class MeshRenderer;
class World;

// Once a frame, after the late updates, finds which enabled mesh renderers on active objects the
// main camera's view touches, and tells the behaviours of a renderer's object when it comes into
// view (onVisible) and when it leaves it (onInvisible): also by being switched off, deactivated,
// or losing its camera. Every behaviour of the object hears it, enabled or not, so one that
// switched itself off out of view can switch itself on again. Pure math: it runs headless too.
class VisibilitySystem : public EngineSystem {
public:
    explicit VisibilitySystem(World& world) : world_(world) {}

    void present() override;
    size_t visibleCount() const { return visible_.size(); }

private:
    static void tell(GameObject& object, void (Behaviour::*hook)(), const char* name);

    World& world_;
    std::vector<Ref<MeshRenderer>> visible_;
};

} // namespace engine
