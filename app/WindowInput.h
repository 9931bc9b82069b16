#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace app {

// What the window's devices do to the world, as inputs a recording keeps and a replay plays back.
// The window feeds the world through these alone, so that a replay acts on the world exactly as
// the window did. Keys, buttons and axes are the scenario's input steps, fingers its touch steps;
// the rest are the window's own:
//   {"pointerMove"|"pointerDown"|"pointerUp": [x, y]}  the mouse: the primary pointer, on the input
//       state and on the interface
//   {"pointerHeld": [x, y]}, {"pointerHeld": false}  the input state's pointer alone (the first
//       finger down, the last one up)
//   {"cancelPointers": true}  everything every pointer holds lets go, over nothing
//   {"screenSize": [w, h]}, {"safeArea": [left, top, right, bottom]} in pixels
//   {"releaseAll": true}  every key, button and axis of the input state lets go
//   {"holdButton": NAME, "down": true|false}  an on-screen button held by a key, as a finger would
//   {"clickButton": NAME}, {"moveSlider": NAME, "value": V}  the first active, interactable button
//       or slider of that name is clicked, or dragged to V and let go
// Positions are pixels of the screen, y down.

// Whether an input is one of the window's own rather than a scenario step.
bool isWindowInput(const nlohmann::json& input);

// What is wrong with a window input's fields, as {field, reason}; an empty field means none is.
struct InputProblem {
    std::string field;
    std::string reason;
};
InputProblem windowInputProblem(const nlohmann::json& input);

// Acts on one of the window's own inputs; returns false for any other input.
bool applyWindowInput(engine::World& world, const nlohmann::json& input);

// Acts on any input at once: a window input, else a scenario step (its time or frame is ignored).
// Throws engine::SceneError, naming `file`, for a step that cannot be read or run.
void applyInput(engine::World& world, const nlohmann::json& input, const std::string& file);

// The first active object of that name with a component of type T that can react, else null.
template <typename T> T* activeWidgetNamed(engine::World& world, std::string_view name) {
    T* found = nullptr;
    world.forEachObject([&](engine::GameObject& object) {
        if (found || object.name() != name || !object.activeInHierarchy()) return;
        auto* component = object.getComponent<T>();
        if (component && component->isActiveAndEnabled() && component->interactable) found = component;
    });
    return found;
}

} // namespace app
