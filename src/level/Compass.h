#pragma once

#include "combat/MarkerParts.h"
#include "level/ObjectiveMarker.h"
#include "platform/core/Reflect.h"
#include "platform/render/Camera.h"

#include <vector>

// A small compass turned with the camera: its `letters` (north, east, south, west, children of its
// object) stand on a circle of `radius` canvas units at their bearings as the camera faces, and
// `goal` stands on it at the bearing of the objective marker's point (hidden when there is none).
// North is the world's +z.
class Compass : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> cam;
    std::vector<engine::Ref<engine::GameObject>> letters;
    engine::Ref<engine::GameObject> goal;
    engine::Ref<ObjectiveMarker> objective;
    float radius = 60.f;

    void onLateUpdate() override;

    static void reflect(engine::ClassBuilder<Compass>& c);

private:
    void standAt(engine::GameObject& mark, float bearing, float heading) const;

    combat::MarkerParts goal_;
};
