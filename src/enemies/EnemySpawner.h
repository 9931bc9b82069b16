#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"

#include <vector>

// Puts one enemy on each of its spawn points before the first frame.
class EnemySpawner : public engine::Behaviour {
public:
    engine::Prefab EnemyPrefab;
    std::vector<engine::Ref<engine::GameObject>> EnemySpawnPoints;

    void onStart() override;

    static void reflect(engine::ClassBuilder<EnemySpawner>& c);

private:
    void spawnEnemy();
};
