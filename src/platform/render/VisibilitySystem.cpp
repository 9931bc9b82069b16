/*
 * Works out which renderers came into or left the main camera's view since the last frame.
 * present() starts a new pass number, picks the camera, lets findInView collect the renderers in
 * view, compares them with the visible_ list of the last pass, and then calls the hooks through
 * tell(). Renderers carry the pass number in which they were last tested and last seen, so old
 * marks expire without being cleared. The lists hold Ref handles, because objects may be destroyed
 * between frames or by a hook.
 */
#include "platform/render/VisibilitySystem.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace engine {
namespace {

size_t depthOf(const GameObject& object) {
    size_t depth = 0;
    for (const GameObject* o = object.parent(); o; o = o->parent())
        ++depth;
    return depth;
}

// Whether `a` comes before `b` in a pre-order walk of the scene.
bool comesBefore(const GameObject& a, const GameObject& b) {
    // Lifts the deeper one to the other's depth, then climbs both in step until they share a
    // parent; two roots meet at a null parent. With `a` at depth 3 and `b` at depth 1, `a` climbs
    // two levels first.
    const size_t depthA = depthOf(a);
    const size_t depthB = depthOf(b);
    const GameObject* x = &a;
    const GameObject* y = &b;
    for (size_t d = depthA; d > depthB; --d)
        x = x->parent();
    for (size_t d = depthB; d > depthA; --d)
        y = y->parent();
    if (x == y) return depthA < depthB; // one holds the other: the parent comes first
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->siblingIndex() < y->siblingIndex();
}

} // namespace

void VisibilitySystem::addCamera(Camera& camera) {
    for (const Ref<Camera>& known : cameras_)
        if (known.get() == &camera) return;
    cameras_.emplace_back(camera);
}

Camera* VisibilitySystem::mainCamera() {
    std::erase_if(cameras_, [](const Ref<Camera>& c) { return !c; });
    Camera* found = nullptr;
    for (const Ref<Camera>& handle : cameras_) {
        Camera* camera = handle.get();
        const GameObject& object = camera->gameObject();
        if (!camera->enabled() || !object.isLive() || !object.compareTag("MainCamera") ||
            !object.activeInHierarchy())
            continue;
        // Scene order is compared just when a second candidate turns up, so a single main camera
        // costs no depth counting.
        if (!found) {
            found = camera;
            continue;
        }
        const GameObject& current = found->gameObject();
        if (&object == &current) continue; // the first of one object's cameras was seen first
        if (comesBefore(object, current)) found = camera;
    }
    return found;
}

void VisibilitySystem::findInView(const Camera& camera) {
    const Frustum view = camera.viewFrustum();
    const ClassInfo& rendererType = classInfoOf<MeshRenderer>();
    const HookList& listeners = world_.visibilityListeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        const Behaviour* listener = listeners.at(i);
        if (!listener) continue;
        GameObject& object = listener->gameObject();
        if (!object.activeInHierarchy()) continue;
        for (const auto& component : object.components()) {
            // Compared by identity, which makes the static_cast below valid; a class derived from
            // MeshRenderer is passed over.
            if (&component->classInfo() != &rendererType) continue;
            auto* renderer = static_cast<MeshRenderer*>(component.get());
            // Several listeners on one object: its renderers are tested once.
            if (!renderer->enabled || renderer->testedPass_ == pass_) continue;
            renderer->testedPass_ = pass_;
            if (!view.intersects(renderer->worldBounds())) continue;
            renderer->inViewPass_ = pass_;
            inView_.emplace_back(*renderer);
        }
    }
}

void VisibilitySystem::present() {
    ++pass_;
    inView_.clear();
    // Without a main camera inView_ stays empty, so everything visible leaves.
    if (Camera* camera = mainCamera()) findInView(*camera);

    // Flags first, hooks after: a hook may move, switch off or destroy anything.
    left_.clear();
    entered_.clear();
    for (const Ref<MeshRenderer>& handle : visible_)
        if (MeshRenderer* renderer = handle.get(); renderer && renderer->inViewPass_ != pass_) {
            renderer->visible_ = false;
            left_.push_back(handle);
        }
    // No hook has run since inView_ was filled, so these handles are used without a null check.
    for (const Ref<MeshRenderer>& handle : inView_)
        if (!handle->visible_) {
            handle->visible_ = true;
            entered_.push_back(handle);
        }
    // visible_ becomes this frame's set before hooks run; the old list's storage is reused next
    // frame.
    visible_.swap(inView_);
    if (left_.empty() && entered_.empty()) return;

    for (const Ref<MeshRenderer>& handle : left_)
        if (MeshRenderer* renderer = handle.get())
            tell(renderer->gameObject(), &Behaviour::onInvisible, "onInvisible");
    for (const Ref<MeshRenderer>& handle : entered_)
        if (MeshRenderer* renderer = handle.get())
            tell(renderer->gameObject(), &Behaviour::onVisible, "onVisible");
}

void VisibilitySystem::tell(GameObject& object, void (Behaviour::*hook)(), const char* name) {
    // Collected first, since a hook may add or remove components while the object's list is
    // walked; a behaviour destroyed by an earlier hook is skipped through its handle.
    std::vector<Ref<Behaviour>> behaviours;
    for (const auto& component : object.components())
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            behaviour && (behaviour->classInfo().hooks & HookVisibility))
            behaviours.emplace_back(behaviour);
    for (const Ref<Behaviour>& handle : behaviours)
        if (Behaviour* behaviour = handle.get())
            World::guard(*behaviour, name, [&] { (behaviour->*hook)(); });
}

} // namespace engine
