#pragma once

#include <map>
#include <memory>

#include "platform/core/ClassInfo.h"

namespace engine {

class GameObject;
class World;

// Copies an object hierarchy with its components and their registered field values. References
// that point into the copied hierarchy are redirected to the copy; all others are kept.
class ObjectCopier : private RemapContext {
public:
    explicit ObjectCopier(World& world) : world_(world) {}
    // A staged copy (no hooks run yet); the caller places and wakes it.
    std::unique_ptr<GameObject> copy(const GameObject& original);

private:
    std::unique_ptr<GameObject> cloneStaged(const GameObject& original);
    Object* map(Object* original) const override;

    World& world_;
    std::map<const Object*, Object*> copies_;
    std::vector<std::pair<const Component*, Component*>> components_;
};

} // namespace engine
