/*
 * Lets only the hero's colliders through, then switches the cut-scene and the bomb trigger on
 * before its own object goes off.
 */
#include "story/HallowTrigger.h"

#include "story/StoryObjects.h"

void HallowTrigger::onTriggerEntered(engine::Collider& other) {
    if (!story::isHero(other)) return;
    Timeline->setActive(true);
    bombTrigger->setActive(true);
    gameObject().setActive(false);
}

void HallowTrigger::reflect(engine::ClassBuilder<HallowTrigger>& c) {
    c.field("Timeline", &HallowTrigger::Timeline);
    c.field("bombTrigger", &HallowTrigger::bombTrigger);
}

ENGINE_REGISTER(HallowTrigger)
