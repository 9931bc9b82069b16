#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string_view>

namespace engine {
class Camera;
class GameObject;
class World;
} // namespace engine

namespace combat {

// Places markers over the world as the main camera sees it: a widget directly under its canvas,
// anchored to the screen's centre (anchor 0.5, 0.5), or a 3D text put in the world where the camera
// sees it at a given point of the screen. Pixels count from the screen's top left.
class ScreenMarker {
public:
    // Where the camera sees `point`, in screen pixels from the top left; none when it is behind the
    // camera.
    static std::optional<glm::vec2> seenAt(const engine::Camera& camera, const engine::Vec3& point);
    // The point on the edge of the screen's safe area, `margin` pixels in, in the direction of
    // `point` from the centre (through the back of the camera when the point is behind it).
    static glm::vec2 edgeToward(engine::World& world, const engine::Camera& camera, const engine::Vec3& point,
                                float margin);
    // Whether `pixel` is on the screen, at least `margin` pixels in from every edge.
    static bool onScreen(engine::World& world, glm::vec2 pixel, float margin);
    // Moves `marker` so that its widget's centre is at `pixel`.
    static void place(engine::GameObject& marker, glm::vec2 pixel);
    // Moves `marker` to where the camera sees `pixel` at `distance` metres.
    static void placeInView(const engine::Camera& camera, engine::GameObject& marker, glm::vec2 pixel,
                            float distance);
    // The whole metres from `from` to `to`, as the markers print them ("42 m").
    static int metres(const engine::Vec3& from, const engine::Vec3& to);
    // Whether a marker shows (see MarkerParts::show).
    static bool shown(const engine::GameObject& marker);
    // One of the eight arrows (U+2190...) nearest the screen direction `towards` (y down).
    static std::string_view arrowToward(glm::vec2 towards);
};

} // namespace combat
