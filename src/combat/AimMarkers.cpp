/*
 * Keeps two aiming markers up to date in the late update: a reticle where the aim ray ends, and an
 * edge arrow towards a current target that is out of view. Each pass rebinds both markers to their
 * scene objects first, then either hides both or places each one on its own. The world-to-screen
 * work is left to ScreenMarker.
 */
#include "combat/AimMarkers.h"

#include "combat/ScreenMarker.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

void AimMarkers::onLateUpdate() {
    // Binding precedes the early exit because hide() reaches the objects through these two
    // bindings.
    reticle_.bind(reticle.get());
    arrow_.bind(arrow.get());
    const engine::Camera* camera = cam.get();
    const combat::testing* aiming = aim.get();
    const engine::GameObject* controls = shownWith.get();
    // An unset `shownWith` does not hide the markers; only a set but inactive one does.
    if (!camera || !aiming || (controls && !controls->activeInHierarchy())) {
        hide();
        return;
    }
    showReticle(*camera, *aiming);
    showArrow(*camera, *aiming);
}

void AimMarkers::showReticle(const engine::Camera& camera, const combat::testing& aiming) {
    engine::GameObject* mark = reticle_.object();
    if (!mark) return;
    const engine::Transform& ray = aiming.transform();
    engine::RaycastHit hit;
    // A miss falls back to the point at full range: with Range 50, a hit 12 away gives that hit
    // point, no hit the point 50 ahead.
    const engine::Vec3 end = engine::Physics::raycast(ray.position(), ray.forward(), hit, aiming.Range)
                                 ? hit.point
                                 : ray.position() + ray.forward() * aiming.Range;
    const std::optional<glm::vec2> seen = combat::ScreenMarker::seenAt(camera, end);
    reticle_.show(seen.has_value());
    if (seen) combat::ScreenMarker::place(*mark, *seen);
}

void AimMarkers::showArrow(const engine::Camera& camera, const combat::testing& aiming) {
    engine::GameObject* pointer = arrow_.object();
    if (!pointer) return;
    const engine::GameObject* target = aiming.CurrentTarget.get();
    if (!target || !target->activeInHierarchy()) {
        arrow_.show(false);
        return;
    }
    const engine::Vec3 at = target->transform().position();
    const std::optional<glm::vec2> seen = combat::ScreenMarker::seenAt(camera, at);
    // A target in view carries its own lock-on marker.
    if (seen && combat::ScreenMarker::onScreen(world(), *seen, 0.f)) {
        arrow_.show(false);
        return;
    }
    // The view test above used a margin of 0, so a target on screen but inside `edgeMargin` gets
    // no arrow.
    const glm::vec2 edge = combat::ScreenMarker::edgeToward(world(), camera, at, edgeMargin);
    combat::ScreenMarker::placeInView(camera, *pointer, edge, markerDistance);
    if (arrow_.label()) {
        // Subtracting the centre turns a position into a direction: on a 1920x1080 screen, edge
        // (1900, 540) gives (940, 0).
        const glm::vec2 centre = camera.screenSize() * 0.5f;
        arrow_.setLabel(combat::ScreenMarker::arrowToward(edge - centre),
                        combat::ScreenMarker::metres(aiming.transform().position(), at));
    }
}

void AimMarkers::hide() {
    if (reticle_.object()) reticle_.show(false);
    if (arrow_.object()) arrow_.show(false);
}

void AimMarkers::reflect(engine::ClassBuilder<AimMarkers>& c) {
    c.field("cam", &AimMarkers::cam);
    c.field("aim", &AimMarkers::aim);
    c.field("reticle", &AimMarkers::reticle);
    c.field("arrow", &AimMarkers::arrow);
    c.field("shownWith", &AimMarkers::shownWith);
    c.field("edgeMargin", &AimMarkers::edgeMargin);
    c.field("markerDistance", &AimMarkers::markerDistance);
}

ENGINE_REGISTER(AimMarkers)
