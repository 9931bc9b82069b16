/*
 * Schedules the removal once, in onStart, from the lifeTime held at that moment, with no countdown
 * of its own.
 */
#include "world/TimedObjectDestroyer.h"

#include "platform/core/World.h"

void TimedObjectDestroyer::onStart() {
    world().destroy(gameObject(), lifeTime);
}

void TimedObjectDestroyer::reflect(engine::ClassBuilder<TimedObjectDestroyer>& c) {
    c.field("lifeTime", &TimedObjectDestroyer::lifeTime);
}

ENGINE_REGISTER(TimedObjectDestroyer)
