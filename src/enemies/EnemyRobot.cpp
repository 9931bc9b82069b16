/*
 * Registers two scene fields by name and adds no behaviour of its own.
 */
#include "enemies/EnemyRobot.h"

void EnemyRobot::reflect(engine::ClassBuilder<EnemyRobot>& c) {
    c.field("PlayerDetectiion", &EnemyRobot::PlayerDetectiion);
    c.field("Target", &EnemyRobot::Target);
}

ENGINE_REGISTER(EnemyRobot)
