#pragma once

#include "platform/animation/AnimationPose.h"
#include "platform/core/FieldCodec.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    float length = 1.f; // seconds
    bool loop = false;
    AnimationPose pose;
    friend bool operator==(const AnimatorState&, const AnimatorState&) = default;
};

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultValue = false;
    friend bool operator==(const AnimatorParameter&, const AnimatorParameter&) = default;
};

// Holds when the parameter reads `value`; a trigger condition holds while the trigger is set.
struct AnimatorCondition {
    int parameter = -1;
    bool value = true;
    friend bool operator==(const AnimatorCondition&, const AnimatorCondition&) = default;
};

struct AnimatorTransition {
    static constexpr int anyState = -1;
    int from = anyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    // Normalised time of the from-state that must have played first.
    std::optional<float> exitTime;
    // Seconds over which the two states blend; 0 switches at once.
    float duration = 0.f;
    friend bool operator==(const AnimatorTransition&, const AnimatorTransition&) = default;
};

// A state machine as scene data: states, parameters, transitions between states (by index, checked
// when read), the state to begin in, and pose sets ("avatars") that override states' poses.
class AnimatorController {
public:
    static constexpr std::string_view anyStateName = "Any";

    std::vector<AnimatorState> states;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;
    // Pose set name -> state index -> the parts of the pose it replaces.
    std::map<std::string, std::map<int, AnimationPose>> avatars;

    int findState(std::string_view name) const;
    int findParameter(std::string_view name) const;
    bool hasAvatar(std::string_view name) const;
    // The state's pose with the pose set's override applied (an unknown set changes nothing).
    AnimationPose poseOf(int state, std::string_view avatar) const;

    friend bool operator==(const AnimatorController&, const AnimatorController&) = default;
};

// Scene form:
// {"states": [{"name": "Idle", "length": 1, "loop": true, "pose": {...}}, ...],
//  "parameters": [{"name": "Fire", "type": "bool", "default": false}, {"name": "hit", "type": "trigger"}],
//  "transitions": [{"from": "Any" | "Idle", "to": "Fire", "conditions": ["hit", {"parameter": "Fire",
//                   "value": true}], "exitTime": 0.9, "duration": 0.2}],
//  "defaultState": "Idle", "avatars": {"angry": {"Idle": {"flash": [1, 0, 0, 1]}}}}
// Names that lead nowhere, duplicates and negative times are refused with the path of the value.
template <> struct FieldCodec<AnimatorController> {
    static void read(const Json& j, AnimatorController& out, ReadContext& ctx);
    static Json write(const AnimatorController& controller);
    static void remap(AnimatorController&, const RemapContext&) {}
};

} // namespace engine
