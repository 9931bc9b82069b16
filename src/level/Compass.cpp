/*
 * Places marks on a dial by comparing compass bearings with the camera's heading. Each late update
 * takes the heading once, sets the letters at fixed quarter turns, then turns the current
 * objective point's direction into a bearing for the goal mark. Both go through standAt, so they
 * share one circle and one sense of rotation.
 */
#include "level/Compass.h"

#include <cmath>

namespace {
constexpr float degreesPerLetter = 90.f;

// Degrees clockwise from north (+z) of a direction on the ground.
float bearingOf(const engine::Vec3& direction) {
    // With x first and z second, +z gives 0 and +x gives 90; the usual y, x order would measure
    // from the wrong axis.
    return glm::degrees(std::atan2(direction.x, direction.z));
}
} // namespace

void Compass::onLateUpdate() {
    const engine::Camera* camera = cam.get();
    if (!camera) return;
    const float heading = bearingOf(camera->transform().forward());
    for (size_t i = 0; i < letters.size(); ++i)
        if (engine::GameObject* letter = letters[i].get())
            standAt(*letter, degreesPerLetter * static_cast<float>(i), heading);
    goal_.bind(goal.get());
    engine::GameObject* pip = goal_.object();
    if (!pip) return;
    const ObjectiveMarker* marker = objective.get();
    const ObjectivePoint* point = marker ? marker->current() : nullptr;
    goal_.show(point != nullptr);
    if (point)
        standAt(*pip, bearingOf(point->transform().position() - camera->transform().position()), heading);
}

// With radius 60, a mark at bearing 90 stands at (60, 0) under heading 0 and at (0, 60) once the
// camera faces it.
void Compass::standAt(engine::GameObject& mark, float bearing, float heading) const {
    // Straight ahead is the top of the dial; bearings to the right turn clockwise.
    const float angle = glm::radians(bearing - heading);
    const engine::Vec3 local = mark.transform().localPosition();
    mark.transform().setLocalPosition({radius * std::sin(angle), radius * std::cos(angle), local.z});
}

void Compass::reflect(engine::ClassBuilder<Compass>& c) {
    c.field("cam", &Compass::cam);
    c.field("letters", &Compass::letters);
    c.field("goal", &Compass::goal);
    c.field("objective", &Compass::objective);
    c.field("radius", &Compass::radius);
}

ENGINE_REGISTER(Compass)
