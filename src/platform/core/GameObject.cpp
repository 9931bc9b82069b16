/*
 * Implements the scene tree: active state, parenting, lookups by name or class, and calls to
 * methods by name. Changes to a live object are reported to the world, which refreshes the
 * behaviours concerned. Messages go through callMethod, which finds receivers by their registered
 * class methods and runs each under World::guard.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    // Marks anything worked out from the old revision as out of date, because the tag can decide
    // who hears an object's events.
    ++receiverRevision_;
    world_.tagChanged(*this);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_ && Trace::on()) Trace::record(active ? "activate" : "deactivate", this);
    // The whole subtree is refreshed, since a descendant's activeInHierarchy depends on this flag
    // too.
    if (live_) world_.refreshSubtree(*this);
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent, starting with the parent itself. Meeting this object there
    // would make it its own ancestor, and the upward walks would never end.
    for (const GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::error("cannot move \"" + name_ + "\" under its own descendant \"" + parent->name_ + "\"");
            return;
        }
    // The world pose is read before detaching, while the old parent still counts towards it. Scale
    // is not carried over.
    const Vec3 position = transform_.position();
    const Quat rotation = transform_.rotation();
    std::unique_ptr<GameObject> self = world_.detach(*this);
    if (!self) return;
    world_.place(std::move(self), parent);
    if (worldPositionStays) {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
    }
    if (live_) world_.refreshSubtree(*this);
}

// Takes one name per round: "A/B" looks for A among the children, then B among A's. The first
// child of a name wins and later namesakes are not tried. An empty path gives this object itself.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

int GameObject::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : world_.roots();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

Component& GameObject::addComponent(const ClassInfo& type) {
    if (!type.create) throw std::logic_error("class " + type.name + " cannot be created");
    std::unique_ptr<Component> component = type.create();
    // Owner and class are set only after construction, so a component's constructor must not use
    // gameObject() or classInfo().
    component->owner_ = this;
    component->class_ = &type;
    Component& added = *component;
    components_.push_back(std::move(component));
    ++receiverRevision_;
    // Comes after the component is stored, so hooks run by the refresh can already find it on the
    // object.
    if (live_)
        if (auto* behaviour = dynamic_cast<Behaviour*>(&added)) world_.refreshBehaviour(*behaviour);
    return added;
}

Component* GameObject::getComponent(const ClassInfo& type) const {
    for (const auto& c : components_)
        if (c->classInfo().isA(type)) return c.get();
    return nullptr;
}

void GameObject::callMethod(std::string_view method, const Arg& arg) {
    // The receivers are noted first (a call may add or destroy components) on one stack shared by
    // nested calls, so that a message costs no allocation once the stack has grown.
    static std::vector<Ref<Component>> receivers;
    const size_t first = receivers.size();
    // Cuts the stack back to its size at entry, also when a call throws. If an outer call noted
    // two receivers, a nested one starts at index 2 and leaves those two in place.
    struct Unwind {
        size_t size;
        ~Unwind() { receivers.erase(receivers.begin() + static_cast<std::ptrdiff_t>(size), receivers.end()); }
    } unwind{first};
    for (const auto& c : components_)
        if (c->classInfo().findMethod(method)) receivers.emplace_back(c.get());
    const size_t end = receivers.size();
    for (size_t i = first; i < end; ++i) {
        // Read by index because a nested call may reallocate the vector; the handle is null if an
        // earlier receiver destroyed this component.
        Component* c = receivers[i].get();
        if (!c) continue;
        const MethodInfo* info = c->classInfo().findMethod(method);
        if (Trace::on()) Trace::record("call", this, info->name, nullptr, c->classInfo().name);
        World::guard(*c, info->name.c_str(), [&] { info->call(*c, arg); });
    }
}

void GameObject::sendMessage(std::string_view method, const Arg& arg) {
    if (Trace::on()) Trace::record("message", this, method);
    if (activeInHierarchy()) callMethod(method, arg);
}

void GameObject::sendMessageUpwards(std::string_view method, const Arg& arg) {
    if (Trace::on()) Trace::record("message", this, method);
    // Walk by handle: a receiver may destroy or move objects on the way up.
    Ref<GameObject> next(this);
    while (GameObject* object = next.get()) {
        // The parent is noted before the call, so the walk follows the old chain even if a
        // receiver moves the object. Inactive objects are skipped without ending the walk.
        Ref<GameObject> parent(object->parent_);
        if (object->activeInHierarchy()) object->callMethod(method, arg);
        next = parent;
    }
}

} // namespace engine
