/*
 * Passes a window's pointer, screen size and release inputs to the world. The first known key
 * decides the branch, and pointer events update the InputState before the UiSystem, so that
 * interface handlers already find the new position and button state.
 */
#include "PointerEvents.h"

#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/ui/UiSystem.h"

namespace app {
namespace {

// Needs an array of two numbers, checked beforehand: indexing a constant JSON array does not test
// its bounds.
glm::vec2 pairOf(const nlohmann::json& value) {
    return {value[0].get<float>(), value[1].get<float>()};
}

} // namespace

bool applyPointerEvent(engine::World& world, const nlohmann::json& input) {
    engine::InputState& state = world.system<engine::InputState>();
    engine::UiSystem& ui = world.system<engine::UiSystem>();
    if (input.contains("pointerMove")) {
        const glm::vec2 at = pairOf(input["pointerMove"]);
        state.setPointerPosition(at);
        ui.pointerMove(at);
    } else if (input.contains("pointerDown")) {
        const glm::vec2 at = pairOf(input["pointerDown"]);
        state.setPointerPosition(at);
        state.pressPointer();
        ui.pointerDown(at);
    } else if (input.contains("pointerUp")) {
        const glm::vec2 at = pairOf(input["pointerUp"]);
        state.setPointerPosition(at);
        state.releasePointer();
        ui.pointerUp(at);
    } else if (input.contains("screenSize")) {
        ui.setScreenSize(pairOf(input["screenSize"]));
    } else if (input.contains("releaseAll")) {
        state.releaseAll();
    } else {
        return false;
    }
    return true;
}

} // namespace app
