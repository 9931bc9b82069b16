#include "combat/EnemyList.h"

#include "platform/core/World.h"

namespace combat {
namespace {

void collect(engine::GameObject& object, std::vector<engine::Ref<engine::GameObject>>& enemies) {
    if (object.tag() == "Enemy" && object.activeInHierarchy()) enemies.emplace_back(&object);
    for (const auto& child : object.children())
        collect(*child, enemies);
}

} // namespace

void listEnemies(const engine::World& world, std::vector<engine::Ref<engine::GameObject>>& enemies) {
    enemies.clear();
    for (const auto& root : world.roots())
        collect(*root, enemies);
}

} // namespace combat
