/*
 * Asks combat::listEnemies for the current enemies, then projects each listed position through the
 * camera onto this object's own transform.
 */
#include "combat/TargetController.h"

#include "combat/EnemyList.h"
#include "platform/core/World.h"

engine::Ref<TargetController> TargetController::instance;

void TargetController::onStart() {
    instance = this;
}

void TargetController::UpdateEnemyList() {
    combat::listEnemies(world(), TargetList);
}

void TargetController::onUpdate() {
    // The list is refilled before the loop, so the positions used belong to this frame's enemies.
    UpdateEnemyList();
    for (const engine::Ref<engine::GameObject>& target : TargetList)
        transform().setPosition(cam->worldToScreenPoint(target->transform().position()));
}

void TargetController::reflect(engine::ClassBuilder<TargetController>& c) {
    c.field("cam", &TargetController::cam);
    c.field("TargetList", &TargetController::TargetList);
    c.field("index", &TargetController::index);
}

ENGINE_REGISTER(TargetController)
