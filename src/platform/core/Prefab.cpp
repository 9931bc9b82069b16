#include "platform/core/Prefab.h"

#include "platform/core/ObjectCopier.h"
#include "platform/core/World.h"

#include <stdexcept>

namespace engine {

Prefab Prefab::fromTemplate(std::shared_ptr<const PrefabSource> source) {
    Prefab prefab;
    prefab.template_ = std::move(source);
    return prefab;
}

Prefab Prefab::fromObject(GameObject& original) {
    Prefab prefab;
    prefab.original_ = Ref<GameObject>(original);
    return prefab;
}

bool Prefab::isNone() const {
    return !template_ && !original_;
}

std::string Prefab::describe() const {
    if (template_) return "template:" + template_->sourceName();
    if (GameObject* original = original_.get()) return original->path();
    return {};
}

namespace {

// Copies one frame may make. Far above what play needs; a copy that keeps copying stops here with an
// error instead of taking the frame (and memory) with it.
constexpr size_t maxCopiesPerFrame = 2000;

// Counts the copies of the frame in progress of one world.
bool takeCopyAllowance(const World& world) {
    static const World* countedWorld = nullptr;
    static uint64_t countedFrame = 0;
    static size_t copies = 0;
    const uint64_t frame = world.clock().frameCount();
    if (&world != countedWorld || frame != countedFrame) {
        countedWorld = &world;
        countedFrame = frame;
        copies = 0;
    }
    return ++copies <= maxCopiesPerFrame;
}

} // namespace

GameObject& Prefab::instantiate(GameObject* parent) const {
    World& world = World::current();
    if (!isNone() && !takeCopyAllowance(world))
        throw std::runtime_error("more than " + std::to_string(maxCopiesPerFrame) + " copies in one frame; " +
                                 describe() + " is not copied");
    std::unique_ptr<GameObject> copy;
    if (template_) {
        copy = template_->build(world);
    } else if (GameObject* original = original_.get()) {
        copy = ObjectCopier(world).copy(*original);
        if (!parent) {
            // A copy at the root stands where the original stands in the world.
            copy->transform().setLocalPosition(original->transform().position());
            copy->transform().setLocalRotation(original->transform().rotation());
        }
    } else {
        throw MissingReferenceError("missing template to copy from");
    }
    GameObject& placed = world.place(std::move(copy), parent);
    world.wake(placed);
    return placed;
}

} // namespace engine
