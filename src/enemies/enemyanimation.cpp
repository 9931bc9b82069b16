/*
 * Passes two clip events on to enemyController, which sets the trigger of its weapon; the handlers
 * are registered by name in reflect.
 */
#include "enemies/enemyanimation.h"

#include "enemies/EnemyContoller.h"

void enemyanimation::fire() {
    enemyController->enemyfireTrue();
}

void enemyanimation::StopFire() {
    enemyController->enemyfireFalse();
}

void enemyanimation::reflect(engine::ClassBuilder<enemyanimation>& c) {
    c.field("enemyController", &enemyanimation::enemyController);
    c.method("fire", &enemyanimation::fire);
    c.method("StopFire", &enemyanimation::StopFire);
}

ENGINE_REGISTER(enemyanimation)
