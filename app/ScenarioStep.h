#pragma once

#include "platform/core/Arg.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace engine {
class ClassInfo;
struct FieldInfo;
} // namespace engine

namespace app {

// Calls a registered method on the first component of a class: on the named object, else the first
// one on an active object, else the first one anywhere, in scene order.
struct CallAction {
    const engine::ClassInfo* type = nullptr;
    std::string method;
    std::string object; // a name or a path; empty: search the whole scene
    engine::Arg arg;
};

// Sends a named message to an object and then to each of its parents.
struct MessageAction {
    std::string message;
    std::string object;
    engine::Arg arg;
};

// Sets a saved setting and saves the store.
struct SetAction {
    std::string key;
    int value = 0;
};

// Sets a named input axis ("Horizontal", "Mouse X", ...) until it is set again.
struct AxisAction {
    std::string axis;
    float value = 0.f;
};

// Holds or lets go of a named button ("Weapon 1") or key ("Q", "Tab").
struct InputSwitchAction {
    enum class Kind { Button, Key };
    Kind kind = Kind::Button;
    std::string name;
    bool down = true;
};

// Acts on a widget found by scene id ("#645") or by name or path, as a finger on the screen would.
struct WidgetAction {
    enum class Kind { Press, Release, Click, Slide };
    Kind kind = Kind::Click;
    std::string widget;
    float value = 0.f; // Slide: the value the slider is dragged to before it is let go
};

// Writes the scene snapshot (as --dump does) to a file, relative to the working directory.
struct DumpAction {
    std::filesystem::path file;
};

// Reads a value into a registered field of the first component of a class on an object, as a
// scene file would give it. References name objects by scene id ("#12") or by path.
struct SetFieldAction {
    std::string object;
    const engine::ClassInfo* type = nullptr;
    const engine::FieldInfo* field = nullptr;
    nlohmann::json value;
};

// Places, turns or switches an object, switches a behaviour, or gives a body a velocity.
struct SetStateAction {
    enum class Kind { Position, Rotation, Active, Enabled, Velocity, AngularVelocity };
    Kind kind = Kind::Position;
    std::string object;
    const engine::ClassInfo* type = nullptr; // Enabled: the behaviour's class
    engine::Vec3 vector{0.f};                // Position, Velocity, AngularVelocity (world axes)
    engine::Quat rotation{engine::identityRotation};
    bool flag = false; // Active, Enabled
};

// A finger on the screen: lands, moves or lifts at a point, as a touch screen reports it. The
// point is in screen pixels (y down), or, with a widget, in canvas units from its centre (y up).
struct TouchAction {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    int64_t finger = 1;
    std::string widget;
    float x = 0.f;
    float y = 0.f;
};

// More kinds of step are more alternatives here and one more row in the reader's table.
// Sets the world's time scale: 0 stops scaled time, 1 is normal speed.
struct TimeScaleAction {
    float scale = 1.f;
};

using ScenarioAction =
    std::variant<CallAction, MessageAction, SetAction, AxisAction, InputSwitchAction, WidgetAction,
                 DumpAction, SetFieldAction, SetStateAction, TouchAction, TimeScaleAction>;

struct ScenarioStep {
    enum class Timing { Time, Frame };
    Timing timing = Timing::Time;
    double time = 0.0;   // seconds of unscaled time since the first frame
    uint64_t frame = 0;  // frame index, 0 being the first frame
    std::string pointer; // where the step is in its file, for log lines
    ScenarioAction action;
};

} // namespace app
