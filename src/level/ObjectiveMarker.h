#pragma once

#include "combat/MarkerParts.h"
#include "level/ObjectivePoint.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

#include <optional>
#include <vector>

// Shows where the level wants the player next: `label` (a 3D text) stands over the first objective
// point of the level in play that is not yet reached, with its distance from the hero, or at the
// screen's edge toward it when the camera does not see it. Shown only while `shownWith` is active.
class ObjectiveMarker : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::GameObject> label;
    engine::Ref<engine::GameObject> shownWith;
    float edgeMargin = 150.f;   // pixels in from the safe area's edge
    float above = 3.f;          // metres over the point
    float markerDistance = 8.f; // metres from the camera, where the label stands when at the edge

    // The objective now, or null when the level has none left.
    ObjectivePoint* current() const;

    void onStart() override;
    void onLateUpdate() override;

    static void reflect(engine::ClassBuilder<ObjectiveMarker>& c);

private:
    std::vector<engine::Ref<ObjectivePoint>> points_; // by order
    combat::MarkerParts label_;
};
