/*
 * Copies EnemyPrefab once for each spawn point that is set, all within onStart, and reports an
 * empty template instead.
 */
#include "enemies/EnemySpawner.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

void EnemySpawner::onStart() {
    spawnEnemy();
}

void EnemySpawner::spawnEnemy() {
    if (!EnemyPrefab) {
        engine::Log::warning("EnemySpawner on \"" + gameObject().path() +
                             "\": no enemy template (EnemyPrefab is empty); nothing is spawned");
        return;
    }
    for (const auto& point : EnemySpawnPoints) {
        // A spawn point missing from the scene is skipped; the others still get their enemy.
        if (!point) continue;
        // Two entries for the same point give two enemies in one place.
        engine::GameObject& enemy = EnemyPrefab.instantiate();
        enemy.transform().setPosition(point->transform().position());
        // Only the point's position is taken over; its rotation is not used.
        enemy.transform().setRotation(engine::identityRotation);
    }
}

void EnemySpawner::reflect(engine::ClassBuilder<EnemySpawner>& c) {
    c.field("EnemyPrefab", &EnemySpawner::EnemyPrefab);
    c.field("EnemySpawnPoints", &EnemySpawner::EnemySpawnPoints);
}

ENGINE_REGISTER(EnemySpawner)
