/*
 * Turns its object towards Target once a frame, without a check, so the scene must set Target.
 */
#include "enemies/EnemyHandLookAt.h"

void EnemyHandLookAt::onUpdate() {
    transform().lookAt(Target->transform().position());
}

void EnemyHandLookAt::reflect(engine::ClassBuilder<EnemyHandLookAt>& c) {
    c.field("Target", &EnemyHandLookAt::Target);
    c.field("distance", &EnemyHandLookAt::distance);
}

ENGINE_REGISTER(EnemyHandLookAt)
