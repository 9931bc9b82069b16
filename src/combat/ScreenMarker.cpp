/*
 * Converts between points in the world, pixels on the screen and units on a canvas, so that
 * markers can be set over what the camera sees. Pixels here count down from the top while the
 * camera counts up from the bottom, so y is flipped on the way to or from the camera. The
 * functions keep no state of their own: seenAt or edgeToward gives a pixel, which place applies to
 * a canvas widget and placeInView to an object in the world.
 */
#include "combat/ScreenMarker.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace combat {

std::optional<glm::vec2> ScreenMarker::seenAt(const engine::Camera& camera, const engine::Vec3& point) {
    const engine::Vec3 seen = camera.worldToScreenPoint(point);
    if (seen.z <= 0.f) return std::nullopt;
    // The camera counts pixels from the bottom; the interface from the top.
    return glm::vec2(seen.x, camera.screenSize().y - seen.y);
}

glm::vec2 ScreenMarker::edgeToward(engine::World& world, const engine::Camera& camera,
                                   const engine::Vec3& point, float margin) {
    const engine::UiSystem& ui = world.system<engine::UiSystem>();
    const engine::ScreenInsets& safe = ui.safeInsets();
    const glm::vec2 size = camera.screenSize();
    const glm::vec2 low(safe.left + margin, safe.top + margin);
    // A margin too large for the screen would put high below low: at 200 pixels and a margin of
    // 150, low is 150 and high 50. Raising high to low keeps the range valid for clamp.
    const glm::vec2 high = glm::max(size - glm::vec2(safe.right + margin, safe.bottom + margin), low);
    // From the view's centre, where the camera looks, out to the safe area's edge.
    const glm::vec2 centre = glm::clamp(size * 0.5f, low, high);
    const engine::Vec3 seen = camera.worldToScreenPoint(point);
    glm::vec2 towards(seen.x - centre.x, (size.y - seen.y) - centre.y);
    // Behind the camera the projection is mirrored through the centre: turn it back.
    if (seen.z <= 0.f) towards = -towards;
    // A point straight ahead or behind gives no usable direction, so down is chosen.
    if (glm::length(towards) < 1e-3f) towards = {0.f, 1.f};
    // The smaller of the two scales reaches an edge first. With centre (960, 540), low (150, 150),
    // high (1770, 930) and towards (400, 100), x gives 2.025 and y 3.9, so the result is (1770,
    // 742.5).
    float fit = 1e9f;
    for (int axis = 0; axis < 2; ++axis)
        if (std::abs(towards[axis]) > 1e-6f)
            fit = std::min(fit, (towards[axis] > 0.f ? high[axis] - centre[axis] : centre[axis] - low[axis]) /
                                    std::abs(towards[axis]));
    return centre + towards * fit;
}

bool ScreenMarker::onScreen(engine::World& world, glm::vec2 pixel, float margin) {
    const glm::vec2 size = world.system<engine::UiSystem>().screenSize();
    return pixel.x >= margin && pixel.y >= margin && pixel.x <= size.x - margin && pixel.y <= size.y - margin;
}

void ScreenMarker::place(engine::GameObject& marker, glm::vec2 pixel) {
    const auto* canvas = marker.getComponentInParent<engine::Canvas>();
    if (!canvas) return;
    const engine::UiSystem& ui = marker.world().system<engine::UiSystem>();
    // The layout moves a centre-anchored widget by the middle of the safe area; undo that here.
    const engine::ScreenInsets& safe = ui.safeInsets();
    // Insets are in pixels and the shift is in canvas units, hence the division: a left inset of
    // 100 at scale 2 shifts by 25.
    const float scale = canvas->scaleFactor(ui.screenSize());
    const glm::vec2 shift((safe.left - safe.right) * 0.5f / scale, (safe.bottom - safe.top) * 0.5f / scale);
    const glm::vec2 units = ui.screenToCanvas(*canvas, pixel) - shift;
    const engine::Vec3 local = marker.transform().localPosition();
    marker.transform().setLocalPosition({units.x, units.y, local.z});
}

void ScreenMarker::placeInView(const engine::Camera& camera, engine::GameObject& marker, glm::vec2 pixel,
                               float distance) {
    const engine::Camera::Ray ray = camera.screenPointToRay({pixel.x, camera.screenSize().y - pixel.y, 0.f});
    // The distance runs along the ray through the pixel, not along the camera's axis.
    marker.transform().setPosition(camera.transform().position() + ray.direction * distance);
}

bool ScreenMarker::shown(const engine::GameObject& marker) {
    if (!marker.activeInHierarchy()) return false;
    if (const auto* picture = marker.getComponent<engine::Image>()) return picture->enabled;
    if (const auto* label = marker.getComponent<engine::Text3D>()) return !label->text.empty();
    return true;
}

int ScreenMarker::metres(const engine::Vec3& from, const engine::Vec3& to) {
    return static_cast<int>(std::lround(glm::distance(from, to)));
}

std::string_view ScreenMarker::arrowToward(glm::vec2 towards) {
    // Clockwise from "up" on the screen, in eighths of a turn.
    static constexpr std::string_view arrows[] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                                  "\u2193", "\u2199", "\u2190", "\u2196"};
    // Passing x first and -y second measures clockwise from up: right is 0.25 of a turn, entry 2.
    // Left is -0.25, so -2, which the double modulo below turns into entry 6.
    const float turn = std::atan2(towards.x, -towards.y) / (2.f * 3.14159265f);
    const int eighth = static_cast<int>(std::lround(turn * 8.f));
    return arrows[((eighth % 8) + 8) % 8];
}

} // namespace combat
