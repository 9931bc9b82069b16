/*
 * Defined here because unique_ptr needs the complete SceneBuilder to delete it.
 */
#include "platform/scene/AsyncLoad.h"

#include "platform/scene/SceneBuilder.h"

namespace engine {

AsyncLoad::AsyncLoad() = default;
AsyncLoad::~AsyncLoad() = default;

} // namespace engine
