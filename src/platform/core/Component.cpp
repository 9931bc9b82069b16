/*
 * Forwards to the owning object, so owner_ must be set first.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

World& Component::world() const { return owner_->world(); }

} // namespace engine
