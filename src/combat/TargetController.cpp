/*
 * Rebuilds the list of active enemies every frame and moves its own object to the screen point of
 * the last one. With no enemy the object stays where it was.
 */
#include "combat/TargetController.h"

#include "combat/EnemyList.h"
#include "platform/core/World.h"

engine::Ref<TargetController> TargetController::instance;

void TargetController::onStart() {
    // The controller that started last is the one found through instance.
    instance = this;
}

void TargetController::UpdateEnemyList() {
    combat::listEnemies(world(), TargetList);
}

void TargetController::onUpdate() {
    UpdateEnemyList();
    // Only the last enemy's point is kept, so only it is computed.
    if (!TargetList.empty())
        transform().setPosition(cam->worldToScreenPoint(TargetList.back()->transform().position()));
}

void TargetController::reflect(engine::ClassBuilder<TargetController>& c) {
    c.field("cam", &TargetController::cam);
    c.field("TargetList", &TargetController::TargetList);
    c.field("index", &TargetController::index);
}

ENGINE_REGISTER(TargetController)
