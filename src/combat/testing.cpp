/*
 * Casts a ray forward each frame and keeps the last Enemy-tagged object it hit as CurrentTarget.
 * Two routines run beside this, each starting its own successor: one refreshes the enemy list, the
 * other rocks the object and so turns the ray. SetTargetUI changes markers only for enemies in
 * that list.
 */
#include "combat/testing.h"

#include "combat/EnemyList.h"
#include "level/LevelManager.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace {
constexpr float refreshSeconds = 0.1f;
constexpr float rockSeconds = 0.1f;
constexpr int firstRockingLevel = 2;
constexpr float rockOffsets[] = {20.f, -20.f, -20.f, 20.f};
} // namespace

namespace combat {

void testing::onStart() {
    startRoutine(selectTarget(), "selectTarget");
    refreshEnemies();
    // Without a LevelManager the object does not rock.
    if (LevelManager::instance && LevelManager::instance->level() >= firstRockingLevel)
        startRoutine(Rotate(rockSeconds), "Rotate");
}

void testing::refreshEnemies() {
    listEnemies(world(), Enemies);
}

engine::Routine testing::selectTarget() {
    refreshEnemies();
    co_await engine::waitSeconds(refreshSeconds);
    // Each run refreshes once, waits 0.1 s and hands over to a new run.
    startRoutine(selectTarget(), "selectTarget");
}

engine::Routine testing::Rotate(float time) {
    for (float offset : rockOffsets) {
        // The tween is given the quaternion's x component plus the offset, as the x angle in degrees.
        const engine::Transform& own = transform();
        // A unit quaternion's x lies between -1 and 1, so an offset of 20 gives an angle between
        // 19 and 21 degrees. The offsets do not add up from step to step.
        const float q = own.rotation().x;
        const engine::Vec3 euler = own.eulerAngles();
        engine::Tween::rotateTo(
            gameObject(),
            {.rotation = engine::Vec3(q + offset, euler.y, euler.z), .time = time, .islocal = false});
        co_await engine::waitSeconds(time);
    }
    startRoutine(Rotate(time), "Rotate");
}

void testing::onUpdate() {
    engine::RaycastHit hit;
    const engine::Transform& own = transform();
    if (!engine::Physics::raycast(own.position(), own.forward(), hit, Range)) return;
    // A miss or a hit on something else returns early and keeps the previous lock.
    if (!hit.gameObject->compareTag("Enemy")) return;
    CurrentTarget = hit.gameObject;
    SetTargetUI(true);
}

void testing::SetTargetUI(bool set) {
    if (!CurrentTarget) return;
    for (const engine::Ref<engine::GameObject>& enemy : Enemies) {
        engine::GameObject* e = enemy.get();
        if (!e) continue;
        auto* marker = e->getComponentInChildren<engine::Text3D>(true);
        if (!marker) continue;
        // Only the locked enemy's marker follows the argument; passing false would hide them all.
        marker->gameObject().setActive(enemy == CurrentTarget ? set : false);
    }
}

void testing::reflect(engine::ClassBuilder<testing>& c) {
    c.field("player", &testing::player);
    c.field("CurrentTarget", &testing::CurrentTarget);
    c.field("cam", &testing::cam);
    c.field("Enemies", &testing::Enemies);
    c.field("Range", &testing::Range);
    c.method("selectTarget", &testing::selectTarget);
    c.method("Rotate", &testing::Rotate);
}

} // namespace combat

ENGINE_REGISTER_AS(combat::testing, "testing")
