#pragma once

#include "combat/MarkerParts.h"
#include "combat/testing.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

// The aim on the screen: the reticle where the person's aiming ray points (what it strikes within
// its range, else the end of the range), and an arrow at the screen's edge, with the distance,
// toward a locked-on target that the camera does not see. Both show only while `shownWith` is
// active (the level's controls), so that panels and dialogues are left clear.
class AimMarkers : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> cam;
    engine::Ref<combat::testing> aim;
    engine::Ref<engine::GameObject> reticle;
    engine::Ref<engine::GameObject> arrow; // a 3D text, in the world in front of the camera
    engine::Ref<engine::GameObject> shownWith;
    float edgeMargin = 150.f;   // pixels between the arrow and the safe area's edge
    float markerDistance = 8.f; // metres from the camera, where the arrow stands in the world

    void onLateUpdate() override;

    static void reflect(engine::ClassBuilder<AimMarkers>& c);

private:
    void showReticle(const engine::Camera& camera, const combat::testing& aiming);
    void showArrow(const engine::Camera& camera, const combat::testing& aiming);
    void hide();

    combat::MarkerParts reticle_;
    combat::MarkerParts arrow_;
};
