/*
 * Each frame a physics ray may change the target, then the camera projects the target's position
 * to place the image. CurrentTarget outlasts the ray that found it, so a later hit on something
 * else still moves the marker along with the earlier enemy. Only an enemy hit switches the image
 * on; a building, a lost target or an inactive one switches it off.
 */
#include "enemies/BeeEnemyTarget.h"

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace {
constexpr float rayLength = 150.f;
const engine::Vec3 rayLift{0.f, 1.f, 0.f};
} // namespace

void BeeEnemyTarget::onStart() {
    CurrentTarget = world().findWithTag("Enemy");
}

void BeeEnemyTarget::onUpdate() {
    // For example, an offset of (3, -2, 10) from the camera gives the direction (2, 3, 10).
    const engine::Vec3 fromCamera = player->transform().position() - cam->transform().position();
    // A quarter turn about the world z axis: (x, y, z) becomes (-y, x, z).
    const engine::Vec3 direction{-fromCamera.y, fromCamera.x, fromCamera.z};
    engine::RaycastHit hit;
    const bool hitSomething =
        engine::Physics::raycast(player->transform().position() + rayLift, direction, hit, rayLength);
    // Runs before the target check so that a first enemy is followed in the same frame it is hit.
    if (hitSomething) markHit(*hit.gameObject);
    // No enemy marked yet, or the marked one destroyed: the marker has nothing to follow.
    if (!CurrentTarget) {
        Image->setActive(false);
        return;
    }
    // Without a hit the marker keeps its last place and visibility.
    if (!hitSomething) return;
    placeMarkerOver(CurrentTarget->transform().position());
    if (!CurrentTarget->activeSelf()) Image->setActive(false);
}

void BeeEnemyTarget::markHit(engine::GameObject& hitObject) {
    if (hitObject.compareTag("Building")) Image->setActive(false);
    if (hitObject.compareTag("Enemy")) {
        CurrentTarget = hitObject;
        temp = hitObject;
        Image->setActive(true);
    }
}

void BeeEnemyTarget::placeMarkerOver(const engine::Vec3& worldPoint) {
    const engine::Vec3 screen = cam->worldToScreenPoint(worldPoint);
    engine::Transform& marker = Image->transform();
    const engine::Canvas* canvas = Image->getComponentInParent<engine::Canvas>();
    if (!canvas) {
        // With no canvas above the image there are no units to convert to, so the pixels serve as
        // the position.
        marker.setPosition(screen);
        return;
    }
    // Camera pixels count from the bottom-left; the canvas is centred with y up.
    const glm::vec2 pixels = world().system<engine::UiSystem>().screenSize();
    const float scale = canvas->scaleFactor(pixels);
    // On a 1920 by 1080 screen with scale 1.5, pixel (1440, 810) is (480, 270) from the centre, or
    // (320, 180) canvas units.
    const engine::Vec3 units{(screen.x - pixels.x * 0.5f) / scale, (screen.y - pixels.y * 0.5f) / scale, 0.f};
    engine::Vec3 placed = canvas->transform().transformPoint(units);
    // The depth from the projection replaces the one the canvas transform gave.
    placed.z = screen.z;
    marker.setPosition(placed);
}

void BeeEnemyTarget::reflect(engine::ClassBuilder<BeeEnemyTarget>& c) {
    c.field("player", &BeeEnemyTarget::player);
    c.field("CurrentTarget", &BeeEnemyTarget::CurrentTarget);
    c.field("Image", &BeeEnemyTarget::Image);
    c.field("cam", &BeeEnemyTarget::cam);
    c.field("temp", &BeeEnemyTarget::temp);
}

ENGINE_REGISTER(BeeEnemyTarget)
