/*
 * Checks window inputs held as JSON and applies them to the world's InputState, UiSystem and
 * widgets. windowInputProblem tests the fields; the apply functions read them without testing
 * again, so an input has to pass it first. An input is recognised by the keys it holds, and where
 * it holds several kinds, the first matching branch is the one applied. Whatever is not a window
 * input goes through Scenario as a single step that is due at once.
 */
#include "WindowInput.h"

#include "Scenario.h"
#include "platform/input/InputState.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace app {
namespace {

using Json = nlohmann::json;

// Grouped by the value they take, here a pair of numbers, which is why screenSize stands among the
// pointer kinds. A new kind must be known to isWindowInput, have its fields checked in
// windowInputProblem and get a branch in applyWindowInput or applyPointer.
constexpr const char* pointKinds[] = {"pointerMove", "pointerDown", "pointerUp", "screenSize"};
// The key alone sets these off; its value is neither checked nor read.
constexpr const char* flagKinds[] = {"cancelPointers", "releaseAll"};
constexpr const char* namedKinds[] = {"holdButton", "clickButton", "moveSlider"};

bool isNumbers(const Json& value, size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    // The comparison is negated so that NaN, for which it is false, is refused along with
    // infinities and numbers beyond 1e9 either way.
    for (const Json& n : value)
        if (!n.is_number() || !(std::fabs(n.get<double>()) <= 1e9)) return false;
    return true;
}

// Needs an array of at least two numbers, which isNumbers(value, 2) establishes.
glm::vec2 pairOf(const Json& value) {
    return {value[0].get<float>(), value[1].get<float>()};
}

// Holds or lets go of an on-screen button by name: the first that can react is pressed, every
// pressed one of that name lets go.
void holdButton(engine::World& world, const std::string& name, bool down) {
    if (down) {
        if (auto* button = activeWidgetNamed<engine::Button>(world, name)) button->press();
        return;
    }
    // Unlike pressing, this does not ask whether the object is active or interactable, so a button
    // disabled while held is not passed over on that ground.
    world.forEachObject([&](engine::GameObject& o) {
        if (o.name() != name) return;
        if (auto* button = o.getComponent<engine::Button>(); button && button->isPressed()) button->release();
    });
}

// The calls are chained: a slider that refuses beginDrag is not dragged, and release follows only
// when both calls returned true.
void moveSlider(engine::World& world, const std::string& name, float value) {
    if (auto* slider = activeWidgetNamed<engine::Slider>(world, name))
        if (slider->beginDrag() && slider->drag(value)) slider->release();
}

// Returns false when the input has no pointer kind, so that the caller goes on to the others. The
// input state is updated before the interface, so code run by the interface call already finds the
// new position and press.
bool applyPointer(engine::InputState& state, engine::UiSystem& ui, const Json& input) {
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
    } else if (input.contains("pointerHeld")) {
        const Json& held = input["pointerHeld"];
        if (held.is_array()) {
            state.setPointerPosition(pairOf(held));
            state.pressPointer();
        } else {
            state.releasePointer();
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

bool isWindowInput(const Json& input) {
    if (!input.is_object()) return false;
    for (const char* kind : pointKinds)
        if (input.contains(kind)) return true;
    for (const char* kind : flagKinds)
        if (input.contains(kind)) return true;
    for (const char* kind : namedKinds)
        if (input.contains(kind)) return true;
    return input.contains("pointerHeld") || input.contains("safeArea");
}

InputProblem windowInputProblem(const Json& input) {
    for (const char* kind : pointKinds)
        if (input.contains(kind) && !isNumbers(input[kind], 2)) return {kind, "expected [x, y]"};
    // An array presses and false releases, so true and null are refused here.
    if (input.contains("pointerHeld") && !isNumbers(input["pointerHeld"], 2) && input["pointerHeld"] != false)
        return {"pointerHeld", "expected [x, y] or false"};
    if (input.contains("safeArea") && !isNumbers(input["safeArea"], 4))
        return {"safeArea", "expected [left, top, right, bottom]"};
    for (const char* kind : namedKinds)
        if (input.contains(kind) && (!input[kind].is_string() || input[kind].get<std::string>().empty()))
            return {kind, "expected the name of an object"};
    // A missing "down" becomes null, which is no boolean, so absent and mistyped fields get the
    // same answer.
    if (input.contains("holdButton") && !input.value("down", Json()).is_boolean())
        return {"down", "expected true or false"};
    // Wrapped in an array of one to reuse the limits in isNumbers: 0.5 becomes [0.5] and passes, a
    // missing value becomes [null] and is refused.
    if (input.contains("moveSlider") && !isNumbers(Json::array({input.value("value", Json())}), 1))
        return {"value", "expected a number"};
    return {};
}

bool applyWindowInput(engine::World& world, const Json& input) {
    engine::InputState& state = world.system<engine::InputState>();
    engine::UiSystem& ui = world.system<engine::UiSystem>();
    if (applyPointer(state, ui, input)) return true;
    if (input.contains("screenSize")) {
        ui.setScreenSize(pairOf(input["screenSize"]));
    } else if (input.contains("safeArea")) {
        const Json& sides = input["safeArea"];
        ui.setSafeInsets(
            {sides[0].get<float>(), sides[1].get<float>(), sides[2].get<float>(), sides[3].get<float>()});
    } else if (input.contains("releaseAll")) {
        state.releaseAll();
    } else if (input.contains("cancelPointers")) {
        ui.cancelPointers();
    } else if (input.contains("holdButton")) {
        holdButton(world, input["holdButton"].get<std::string>(), input["down"].get<bool>());
    } else if (input.contains("clickButton")) {
        // With no such button able to react nothing is clicked, yet the input still counts as
        // handled.
        if (auto* button = activeWidgetNamed<engine::Button>(world, input["clickButton"].get<std::string>()))
            button->click();
    } else if (input.contains("moveSlider")) {
        moveSlider(world, input["moveSlider"].get<std::string>(), input["value"].get<float>());
    } else {
        return false;
    }
    return true;
}

void applyInput(engine::World& world, const Json& input, const std::string& file) {
    if (applyWindowInput(world, input)) return;
    // The step is restamped on a copy to match the runDue call below: without its own time and set
    // to frame 0, it is due at frame 0, time 0.0.
    Json step = input;
    step.erase("time");
    step["frame"] = 0;
    Scenario::parse(Json::array({std::move(step)}), file).runDue(world, 0, 0.0);
}

} // namespace app
