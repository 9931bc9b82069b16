#pragma once

#include "platform/core/Arg.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
template <class T> ClassInfo& classInfoOf();

// A scene object: a name, a tag, a layer, an own active flag, a transform, ordered children and
// components. It owns its children and components; its world (or parent) owns it.
class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // The id the object had in its scene or template file, or empty.
    const std::string& sceneId() const { return sceneId_; }
    void setSceneId(std::string id) { sceneId_ = std::move(id); }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Its own flag and every parent's flag are set.
    bool activeInHierarchy() const;
    // Runs onCreate/onEnable or onDisable on the behaviours whose state changes.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject& child(size_t index) const { return *children_.at(index); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves this object under `parent` (nullptr: to the scene root), keeping its world pose if asked.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // A descendant by a slash-separated path of names, or nullptr.
    GameObject* findChild(std::string_view path) const;
    // Slash-separated names from the scene root ("Levels/Level 2/Enemy").
    std::string path() const;
    int siblingIndex() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component& addComponent(const ClassInfo& type);
    template <class T> T& addComponent() { return static_cast<T&>(addComponent(classInfoOf<T>())); }
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false);
    template <class T> T* getComponentInParent() const;
    Component* getComponent(const ClassInfo& type) const;

    // Calls the named method on every component of this object that has it (active objects only).
    void sendMessage(std::string_view method, const Arg& arg = {});
    // The same on this object and then on each of its parents.
    void sendMessageUpwards(std::string_view method, const Arg& arg = {});

    // Kept when another scene is loaded.
    bool survivesLoads() const { return survivesLoads_; }
    bool isDestroyPending() const { return destroyPending_; }
    // False while a scene or template is being built: no hooks run until the world wakes it.
    bool isLive() const { return live_; }
    // Changes whenever any object gains or loses a component or changes its tag: who hears an
    // object's events may have changed.
    static uint64_t receiverRevision() { return receiverRevision_; }

private:
    friend class World;
    void callMethod(std::string_view method, const Arg& arg);

    static inline uint64_t receiverRevision_ = 0;

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string sceneId_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool live_ = true;
    bool survivesLoads_ = false;
    bool destroyPending_ = false;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> result;
    for (const auto& c : components_)
        if (auto* typed = dynamic_cast<T*>(c.get())) result.push_back(typed);
    return result;
}

template <class T> T* GameObject::getComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (const auto& c : children_)
        if (T* found = c->getComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* found = o->getComponent<T>()) return found;
    return nullptr;
}

template <class T> T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

} // namespace engine
