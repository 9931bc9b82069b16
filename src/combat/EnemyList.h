#pragma once

#include "platform/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace combat {

// Refills `enemies` with the active objects tagged "Enemy", in the scene's order (as the world's
// tag search gives them) but into the list's own room, so that a list refreshed every frame
// allocates nothing once it has grown.
void listEnemies(const engine::World& world, std::vector<engine::Ref<engine::GameObject>>& enemies);

} // namespace combat
