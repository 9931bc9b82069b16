#include "platform/render/VisibilitySystem.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <optional>
#include <unordered_set>

namespace engine {

void VisibilitySystem::present() {
    // One walk over the active objects finds both the main camera and the renderers.
    const ClassInfo& rendererType = classInfoOf<MeshRenderer>();
    Camera* camera = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<GameObject*> stack;
    for (auto it = world_.roots().rbegin(); it != world_.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        if (!object->activeSelf()) continue;
        const bool tagged = !camera && object->compareTag("MainCamera");
        for (const auto& component : object->components()) {
            if (&component->classInfo() == &rendererType) {
                auto* renderer = static_cast<MeshRenderer*>(component.get());
                if (renderer->enabled) renderers.push_back(renderer);
            } else if (tagged && !camera) {
                if (auto* c = dynamic_cast<Camera*>(component.get()); c && c->enabled()) camera = c;
            }
        }
        const auto& children = object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }

    std::vector<Ref<MeshRenderer>> now;
    std::unordered_set<const MeshRenderer*> seen;
    if (camera) {
        const Frustum view = camera->viewFrustum();
        for (MeshRenderer* renderer : renderers)
            if (view.intersects(renderer->worldBounds())) {
                now.emplace_back(renderer);
                seen.insert(renderer);
            }
    }

    // Flags first, hooks after: a hook may move, switch off or destroy anything.
    std::vector<Ref<MeshRenderer>> left, entered;
    for (const Ref<MeshRenderer>& handle : visible_)
        if (MeshRenderer* renderer = handle.get(); renderer && !seen.contains(renderer)) {
            renderer->visible_ = false;
            left.push_back(handle);
        }
    for (const Ref<MeshRenderer>& handle : now)
        if (!handle->visible_) {
            handle->visible_ = true;
            entered.push_back(handle);
        }
    visible_ = std::move(now);

    for (const Ref<MeshRenderer>& handle : left)
        if (MeshRenderer* renderer = handle.get())
            tell(renderer->gameObject(), &Behaviour::onInvisible, "onInvisible");
    for (const Ref<MeshRenderer>& handle : entered)
        if (MeshRenderer* renderer = handle.get())
            tell(renderer->gameObject(), &Behaviour::onVisible, "onVisible");
}

void VisibilitySystem::tell(GameObject& object, void (Behaviour::*hook)(), const char* name) {
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& component : object.components())
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) behaviours.emplace_back(behaviour);
    for (const Ref<Behaviour>& handle : behaviours)
        if (Behaviour* behaviour = handle.get())
            World::guard(*behaviour, name, [&] { (behaviour->*hook)(); });
}

} // namespace engine
