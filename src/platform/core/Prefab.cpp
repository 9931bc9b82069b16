#include "platform/core/Prefab.h"

#include "platform/core/World.h"
#include "platform/scene/ObjectCopier.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateData.h"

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

GameObject& Prefab::instantiate(GameObject* parent) const {
    World& world = World::current();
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
