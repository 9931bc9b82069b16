#include "combat/EnemyList.h"

#include "platform/core/World.h"

namespace combat {

void listEnemies(const engine::World& world, std::vector<engine::Ref<engine::GameObject>>& enemies) {
    enemies.clear();
    // The world's tag index holds them in scene order: no walk of the whole scene each frame.
    for (engine::GameObject* object : world.objectsWithTag("Enemy"))
        if (object->activeInHierarchy()) enemies.emplace_back(object);
}

} // namespace combat
