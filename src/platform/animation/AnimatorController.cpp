/*
 * Holds the data side of the state machine: lookups by name, the choice of pose for a state and
 * pose set, and the JSON form. The JSON refers to states and parameters by name, while the loaded
 * controller uses indices into its lists. Reading therefore loads the lists first and resolves
 * names against them, refusing unknown or ambiguous ones; writing turns the indices back into
 * names. Reordering either list in a loaded controller changes what its transitions, default state
 * and pose sets point to.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/animation/DataReading.h"

namespace engine {

int AnimatorController::findState(std::string_view name) const {
    // A linear search that returns the first match; the reader refuses duplicates, so in loaded
    // data it is the only one.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AnimatorController::hasAvatar(std::string_view name) const {
    // The copy is needed because the map is keyed by std::string and its default ordering does not
    // look up a string_view.
    return avatars.find(std::string(name)) != avatars.end();
}

// Falls back step by step: no such state gives an empty pose, no such set or no entry for the
// state gives the state's own pose. Otherwise the entry replaces only the parts it has: a state
// with scale and bob, overridden by an entry with just a flash, keeps both and gains the flash.
AnimationPose AnimatorController::poseOf(int state, std::string_view avatar) const {
    if (state < 0 || state >= static_cast<int>(states.size())) return {};
    const AnimationPose& own = states[static_cast<size_t>(state)].pose;
    auto set = avatars.find(std::string(avatar));
    if (set == avatars.end()) return own;
    auto over = set->second.find(state);
    return over == set->second.end() ? own : own.overriddenBy(over->second);
}

namespace {
using namespace reading;

std::vector<AnimatorParameter> readParameters(const Json& j) {
    expectArray(j);
    std::vector<AnimatorParameter> parameters;
    for (size_t i = 0; i < j.size(); ++i) {
        at(i, [&] {
            const Json& p = j[i];
            expectObject(p, {"name", "type", "default"}, "a parameter");
            AnimatorParameter parameter;
            parameter.name = requiredName(p, "name");
            // A second parameter of the same name could never be reached, because findParameter
            // stops at the first.
            for (const AnimatorParameter& earlier : parameters)
                if (earlier.name == parameter.name)
                    fail("parameter \"" + parameter.name + "\" is declared twice", "/name");
            const std::string type = requiredName(p, "type");
            if (type == "bool")
                parameter.type = AnimatorParameterType::Bool;
            else if (type == "trigger")
                parameter.type = AnimatorParameterType::Trigger;
            else
                fail("unknown parameter type \"" + type + "\" (expected \"bool\" or \"trigger\")", "/type");
            // Applies to triggers too: one with default true starts out set and can fire a
            // transition on the first step.
            parameter.defaultValue = boolOr(p, "default", false);
            parameters.push_back(std::move(parameter));
        });
    }
    return parameters;
}

std::vector<AnimatorState> readStates(const Json& j, ReadContext& ctx) {
    expectArray(j);
    std::vector<AnimatorState> states;
    for (size_t i = 0; i < j.size(); ++i) {
        at(i, [&] {
            const Json& s = j[i];
            expectObject(s, {"name", "length", "loop", "pose"}, "a state");
            AnimatorState state;
            state.name = requiredName(s, "name");
            // The name is reserved because a transition's "from" uses it for every state, so a
            // real state called that could not be told apart.
            if (state.name == AnimatorController::anyStateName)
                fail("\"Any\" stands for every state and cannot name one", "/name");
            for (const AnimatorState& earlier : states)
                if (earlier.name == state.name)
                    fail("state \"" + state.name + "\" is declared twice", "/name");
            // Zero is accepted, even for a looping state; the Animator then samples it at phase 0.
            state.length = nonNegativeOr(s, "length", 1.f);
            state.loop = boolOr(s, "loop", false);
            if (s.contains("pose"))
                at("pose", [&] { FieldCodec<AnimationPose>::read(s["pose"], state.pose, ctx); });
            states.push_back(std::move(state));
        });
    }
    return states;
}

// Resolves the state name under the given key to its index. The key also forms the error's
// location, so an unknown target is reported at "/to".
int stateNamed(const AnimatorController& c, const Json& object, const char* key) {
    const std::string name = requiredName(object, key);
    const int index = c.findState(name);
    if (index < 0) fail("no state named \"" + name + "\"", std::string("/") + key);
    return index;
}

// Accepts a bare name as shorthand, or an object that can also ask for a bool to be false. In the
// object form a missing value means true.
AnimatorCondition readCondition(const AnimatorController& c, const Json& j) {
    AnimatorCondition condition;
    std::string name;
    if (j.is_string()) {
        name = j.get<std::string>();
    } else {
        expectObject(j, {"parameter", "value"},
                     "a condition (a trigger's name or {\"parameter\", \"value\"})");
        name = requiredName(j, "parameter");
        condition.value = boolOr(j, "value", true);
    }
    condition.parameter = c.findParameter(name);
    // A bare string has no member to point at, so the error belongs to the condition itself.
    const std::string where = j.is_string() ? "" : "/parameter";
    // Must come before the type check below, which uses the index to read the parameter list.
    if (condition.parameter < 0) fail("no parameter named \"" + name + "\"", where);
    // Firing consumes triggers by clearing them, so waiting for an unset one has no meaning here.
    if (c.parameters[static_cast<size_t>(condition.parameter)].type == AnimatorParameterType::Trigger &&
        !condition.value)
        fail("trigger \"" + name + "\" can only be waited for, not required to be false", "/value");
    return condition;
}

// Expects the controller's states and parameters to be loaded already, as names are resolved on
// the spot.
std::vector<AnimatorTransition> readTransitions(const AnimatorController& c, const Json& j) {
    expectArray(j);
    std::vector<AnimatorTransition> transitions;
    for (size_t i = 0; i < j.size(); ++i) {
        at(i, [&] {
            const Json& t = j[i];
            expectObject(t, {"from", "to", "conditions", "exitTime", "duration"}, "a transition");
            AnimatorTransition transition;
            // Tested before the state lookup, which would refuse "Any" because no state may have
            // that name. The target gets no such test, so "Any" is refused there.
            if (requiredName(t, "from") == AnimatorController::anyStateName)
                transition.from = AnimatorTransition::anyState;
            else
                transition.from = stateNamed(c, t, "from");
            transition.to = stateNamed(c, t, "to");
            if (t.contains("conditions")) {
                at("conditions", [&] {
                    const Json& list = t["conditions"];
                    expectArray(list);
                    for (size_t k = 0; k < list.size(); ++k)
                        transition.conditions.push_back(at(k, [&] { return readCondition(c, list[k]); }));
                });
            }
            // Set only when present, because an exit time of 0 differs from none: it counts as
            // given and is met at once.
            if (t.contains("exitTime")) transition.exitTime = nonNegativeOr(t, "exitTime", 0.f);
            transition.duration = nonNegativeOr(t, "duration", 0.f);
            // Either one is enough. An exit time of 0 with no conditions passes this test and
            // fires on the first step that looks at it.
            if (transition.conditions.empty() && !transition.exitTime)
                fail("a transition needs a condition or an exit time, or it would fire every frame");
            transitions.push_back(std::move(transition));
        });
    }
    return transitions;
}

std::map<std::string, std::map<int, AnimationPose>> readAvatars(const AnimatorController& c, const Json& j,
                                                                ReadContext& ctx) {
    if (!j.is_object()) throwFieldType(j, "an object of pose sets {\"name\": {\"state\": pose}}");
    std::map<std::string, std::map<int, AnimationPose>> avatars;
    for (const auto& entry : j.items()) {
        const std::string& name = entry.key();
        const Json& set = entry.value();
        at(name, [&] {
            if (!set.is_object()) throwFieldType(set, "a pose set {\"state\": pose}");
            // Creates the entry even if the set turns out empty, so its name still counts as a
            // known pose set.
            auto& poses = avatars[name];
            for (const auto& member : set.items()) {
                const std::string& stateName = member.key();
                at(stateName, [&] {
                    const int state = c.findState(stateName);
                    // "Any" is refused here as well: a pose set names each state it overrides.
                    if (state < 0) fail("no state named \"" + stateName + "\"");
                    // The index creates an empty pose that is then read in place; parts missing
                    // from the data stay empty and let the state's own show through.
                    FieldCodec<AnimationPose>::read(member.value(), poses[state], ctx);
                });
            }
        });
    }
    return avatars;
}

} // namespace

void FieldCodec<AnimatorController>::read(const Json& j, AnimatorController& out, ReadContext& ctx) {
    expectObject(j, {"states", "parameters", "transitions", "defaultState", "avatars"},
                 "an animation controller");
    // Built aside and moved out at the end, so a refused controller leaves the old one whole. The
    // order of the steps matters: transitions need both lists, and the default state and pose sets
    // need the states, whatever order the JSON has them in.
    AnimatorController c;
    if (j.contains("parameters"))
        c.parameters = at("parameters", [&] { return readParameters(j["parameters"]); });
    if (j.contains("states")) c.states = at("states", [&] { return readStates(j["states"], ctx); });
    if (j.contains("transitions"))
        c.transitions = at("transitions", [&] { return readTransitions(c, j["transitions"]); });
    if (j.contains("defaultState")) c.defaultState = stateNamed(c, j, "defaultState");
    if (j.contains("avatars")) c.avatars = at("avatars", [&] { return readAvatars(c, j["avatars"], ctx); });
    out = std::move(c);
}

Json FieldCodec<AnimatorController>::write(const AnimatorController& c) {
    // The reverse of stateNamed. An index outside the list gives an empty name instead of reading
    // past the end.
    auto stateName = [&](int index) {
        return index >= 0 && index < static_cast<int>(c.states.size())
                   ? c.states[static_cast<size_t>(index)].name
                   : std::string();
    };
    Json states = Json::array();
    for (const AnimatorState& s : c.states) {
        Json state{{"name", s.name}, {"length", jsonNumber(s.length)}, {"loop", s.loop}};
        const Json pose = FieldCodec<AnimationPose>::write(s.pose);
        // Left out when no part is given, so reading it back yields the same empty pose.
        if (!pose.empty()) state["pose"] = pose;
        states.push_back(std::move(state));
    }
    Json parameters = Json::array();
    for (const AnimatorParameter& p : c.parameters)
        parameters.push_back({{"name", p.name},
                              {"type", p.type == AnimatorParameterType::Bool ? "bool" : "trigger"},
                              {"default", p.defaultValue}});
    Json transitions = Json::array();
    for (const AnimatorTransition& t : c.transitions) {
        Json conditions = Json::array();
        // Conditions are written in the object form, so a trigger read from the shorthand "fire"
        // comes back as {"parameter": "fire", "value": true}.
        for (const AnimatorCondition& k : t.conditions) {
            const std::string name = k.parameter >= 0 && k.parameter < static_cast<int>(c.parameters.size())
                                         ? c.parameters[static_cast<size_t>(k.parameter)].name
                                         : std::string();
            conditions.push_back({{"parameter", name}, {"value", k.value}});
        }
        // The "Any" marker is not an index into the states, so it is handled before stateName,
        // which looks up real ones.
        Json transition{{"from", t.from == AnimatorTransition::anyState
                                     ? std::string(AnimatorController::anyStateName)
                                     : stateName(t.from)},
                        {"to", stateName(t.to)},
                        {"conditions", std::move(conditions)},
                        {"duration", jsonNumber(t.duration)}};
        // Written only when set, to keep "no exit time" distinct from an exit time of 0.
        if (t.exitTime) transition["exitTime"] = jsonNumber(*t.exitTime);
        transitions.push_back(std::move(transition));
    }
    Json avatars = Json::object();
    for (const auto& [name, set] : c.avatars) {
        Json poses = Json::object();
        // The inner map is keyed by state index, so each key becomes a name again.
        for (const auto& [state, pose] : set)
            poses[stateName(state)] = FieldCodec<AnimationPose>::write(pose);
        avatars[name] = std::move(poses);
    }
    Json out{{"states", std::move(states)},
             {"parameters", std::move(parameters)},
             {"transitions", std::move(transitions)},
             {"avatars", std::move(avatars)}};
    // Without states there is no name to write, and the reader would look for one if the key were
    // present.
    if (!c.states.empty()) out["defaultState"] = stateName(c.defaultState);
    return out;
}

} // namespace engine
