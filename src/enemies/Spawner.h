#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"

// Drops a copy of its template where it stands every few seconds while it drives in a circle: a
// fixed step forward and a fixed turn every frame, at the time scale (a pause stops it).
class Spawner : public engine::Behaviour {
public:
    engine::Prefab prefabToSpawn;
    float spawnFrequency = 6.f;
    bool spawnOnStart = false;
    bool move = true; // nothing reads it: the circling always runs
    float moveAmount = 5.f;
    float turnAmount = 5.f;
    float spawnTimer = 0.f;

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::ClassBuilder<Spawner>& c);

private:
    void Spawn();
    bool warnedNoTemplate = false;
};
