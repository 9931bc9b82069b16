#include "platform/core/Prefab.h"

#include "platform/core/World.h"
#include "platform/scene/ObjectCopier.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateData.h"

#include <stdexcept>

namespace engine {

Prefab Prefab::fromTemplate(std::shared_ptr<const TemplateData> data) {
    Prefab prefab;
    prefab.template_ = std::move(data);
    return prefab;
}

Prefab Prefab::fromObject(GameObject& original) {
    Prefab prefab;
    prefab.original_ = Ref<GameObject>(original);
    return prefab;
}

bool Prefab::isNone() const { return !template_ && !original_; }

std::string Prefab::describe() const {
    if (template_) return "template:" + template_->name;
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
        copy = SceneBuilder::buildObject(world, world.scenes().templates(), template_->file.string(),
                                         template_->object, "/object");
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
