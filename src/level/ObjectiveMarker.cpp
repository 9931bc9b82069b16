/*
 * Gathers and sorts the objective points once at start, then each late update picks the first open
 * one and places the label. The label stands over the point when it is in view, and otherwise at
 * the screen's edge with an arrow. current() works from the live `reached` and active flags, so
 * the marker moves on without being told.
 */
#include "level/ObjectiveMarker.h"

#include "combat/ScreenMarker.h"
#include "platform/core/World.h"
#include "player/PlayerController.h"

#include <algorithm>

void ObjectiveMarker::onStart() {
    // Every level's points are gathered once; only the level in play has its points active.
    world().forEachObject([&](engine::GameObject& object) {
        for (auto* point : object.getComponents<ObjectivePoint>())
            points_.emplace_back(point);
    });
    // A stable sort keeps points of equal `order` in the sequence they were found, so the choice
    // between them does not change.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
}

ObjectivePoint* ObjectiveMarker::current() const {
    // Points that are gone, reached or inactive are passed over; the last test is what leaves out
    // the points of other levels.
    for (const engine::Ref<ObjectivePoint>& point : points_)
        if (ObjectivePoint* p = point.get(); p && !p->reached && p->gameObject().activeInHierarchy())
            return p;
    return nullptr;
}

void ObjectiveMarker::onLateUpdate() {
    label_.bind(label.get());
    engine::GameObject* shown = label_.object();
    if (!shown) return;
    const engine::Camera* camera = cam.get();
    const engine::GameObject* controls = shownWith.get();
    // Hidden with the controls: no objective or hero need be looked for.
    if (controls && !controls->activeInHierarchy()) {
        label_.show(false);
        return;
    }
    const ObjectivePoint* goal = current();
    const PlayerController* hero = PlayerController::instance.get();
    const engine::GameObject* form = hero ? hero->ActiveGameObject().get() : nullptr;
    // With the level's objectives all reached, or with no hero or camera, the label is hidden
    // rather than left at its last place.
    if (!camera || !goal || !form) {
        label_.show(false);
        return;
    }
    const engine::Vec3 at = goal->transform().position() + engine::Vec3(0.f, above, 0.f);
    const std::optional<glm::vec2> seen = combat::ScreenMarker::seenAt(*camera, at);
    // A point the camera sees can still fail here: within edgeMargin of the border it is treated
    // as out of view and gets the arrow.
    const bool inView = seen && combat::ScreenMarker::onScreen(world(), *seen, edgeMargin);
    std::string_view mark = "\u25C6";
    if (inView) {
        shown->transform().setPosition(at);
    } else {
        const glm::vec2 edge = combat::ScreenMarker::edgeToward(world(), *camera, at, edgeMargin);
        combat::ScreenMarker::placeInView(*camera, *shown, edge, markerDistance);
        // Subtracting the screen's centre turns a position into a direction: on a 1920 by 1080
        // screen an edge point at (1770, 540) gives (810, 0).
        mark = combat::ScreenMarker::arrowToward(edge - camera->screenSize() * 0.5f);
    }
    label_.setLabel(mark, combat::ScreenMarker::metres(form->transform().position(), at));
}

void ObjectiveMarker::reflect(engine::ClassBuilder<ObjectiveMarker>& c) {
    c.field("cam", &ObjectiveMarker::cam);
    c.field("label", &ObjectiveMarker::label);
    c.field("shownWith", &ObjectiveMarker::shownWith);
    c.field("edgeMargin", &ObjectiveMarker::edgeMargin);
    c.field("above", &ObjectiveMarker::above);
    c.field("markerDistance", &ObjectiveMarker::markerDistance);
}

ENGINE_REGISTER(ObjectiveMarker)
