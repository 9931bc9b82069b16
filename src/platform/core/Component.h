#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/ComponentPool.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A part attached to a scene object. Its object owns it; handles to it read none once it is gone.
class Component : public Object {
public:
    ~Component() override = default;

    // Components live in pooled slabs (see ComponentPool).
    static void* operator new(std::size_t size) { return ComponentPool::allocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { ComponentPool::release(memory, size); }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const ClassInfo& classInfo() const { return *class_; }

    // Shortcuts to the owning object's lookups.
    template <class T>
    T* getComponent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    const ClassInfo* class_ = nullptr;
};

} // namespace engine
