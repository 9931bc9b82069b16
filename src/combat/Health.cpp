#include "combat/Health.h"

void Health::onStart() { currentHealth = startingHealth; }

void Health::reflect(engine::ClassBuilder<Health>& c) {
    c.field("canDie", &Health::canDie);
    c.field("startingHealth", &Health::startingHealth);
    c.field("maxHealth", &Health::maxHealth);
    c.field("currentHealth", &Health::currentHealth);
    c.field("dead", &Health::dead);
}

ENGINE_REGISTER(Health)
