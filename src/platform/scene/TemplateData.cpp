/*
 * Hands a template's parsed JSON to the scene builder together with the template library of the
 * target world.
 */
#include "platform/scene/TemplateData.h"

#include "platform/core/World.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneManager.h"

namespace engine {

std::unique_ptr<GameObject> TemplateData::build(World& world) const {
    return SceneBuilder::buildObject(world, world.scenes().templates(), file.string(), object, "/object");
}

} // namespace engine
