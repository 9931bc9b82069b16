#include "enemies/Spawner.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

void Spawner::onStart() {
    if (!prefabToSpawn && !warnedNoTemplate) {
        warnedNoTemplate = true;
        engine::Log::warning(
            "Spawner on \"" + gameObject().path() +
            "\": no template to spawn (prefabToSpawn is empty); it circles and creates nothing");
    }
    // This copy does not touch spawnTimer, so the timed ones come as they would without it.
    if (spawnOnStart) Spawn();
}

void Spawner::onUpdate() {
    spawnTimer += engine::Time::deltaTime();
    if (spawnTimer >= spawnFrequency) {
        spawnTimer = 0.f;
        Spawn();
    }
    // Per frame, not per second: the circle is driven by the frame rate. The time scale still
    // applies, so a pause (scale 0) stops it and slow motion slows it.
    const float scale = engine::Time::timeScale();
    transform().translate({0.f, 0.f, moveAmount * scale});
    transform().rotate({0.f, turnAmount * scale, 0.f});
}

void Spawner::Spawn() {
    if (!prefabToSpawn) return;
    engine::GameObject& copy = prefabToSpawn.instantiate();
    copy.transform().setPosition(transform().position());
    copy.transform().setRotation(engine::identityRotation);
}

void Spawner::reflect(engine::ClassBuilder<Spawner>& c) {
    c.field("prefabToSpawn", &Spawner::prefabToSpawn);
    c.field("spawnFrequency", &Spawner::spawnFrequency);
    c.field("spawnOnStart", &Spawner::spawnOnStart);
    c.field("move", &Spawner::move);
    c.field("moveAmount", &Spawner::moveAmount);
    c.field("turnAmount", &Spawner::turnAmount);
    c.field("spawnTimer", &Spawner::spawnTimer);
}

ENGINE_REGISTER(Spawner)
