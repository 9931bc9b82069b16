/*
 * Turns the live state of a world into one JSON value. The schedulers are read first and indexed
 * by behaviour; that index is then handed down by reference from the scene to its objects and from
 * an object to its components, so no component has to scan the schedulers again. A component gives
 * its registered fields, and type tests then add further keys for the kinds that have runtime
 * state. Nothing is kept between calls: the index lives for one dump.
 */
#include "platform/scene/SceneDump.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"

#include <map>

namespace engine {
namespace {

// What the schedulers hold for each behaviour, gathered in one pass over each.
struct Schedules {
    // The views own no characters, so the index must not outlive the text behind the names.
    std::map<const Behaviour*, std::vector<std::string_view>> routines;
    std::map<const Behaviour*, std::vector<InvokeScheduler::Pending>> invokes;

    explicit Schedules(World& world) {
        for (const RoutineScheduler::Summary& routine : world.routines().running())
            routines[routine.owner].push_back(routine.name);
        for (const InvokeScheduler::Pending& pending : world.invokes().pending())
            invokes[pending.target].push_back(pending);
    }
};

nlohmann::json dumpAnimator(Animator& animator) {
    nlohmann::json parameters = nlohmann::json::object();
    nlohmann::json pendingTriggers = nlohmann::json::array();
    // Values are matched to declarations by position, and the loop stops at the shorter list:
    // three declarations with two values leave the third parameter out.
    const std::vector<bool> values = animator.parameterValues();
    const auto& declared = animator.controller.parameters;
    for (size_t i = 0; i < declared.size() && i < values.size(); ++i) {
        // A Bool is written whether true or false. A parameter of another type is listed by name
        // only while it is set, so an unset one leaves no trace in the dump.
        if (declared[i].type == AnimatorParameterType::Bool)
            parameters[declared[i].name] = static_cast<bool>(values[i]);
        else if (values[i])
            pendingTriggers.push_back(declared[i].name);
    }
    const std::string next = animator.nextStateName();
    // Each inner pair starts with a string, which makes nlohmann::json build an object from the
    // braces instead of an array.
    return {
        {"state", animator.currentStateName()},
        {"nextState", next.empty() ? nlohmann::json() : nlohmann::json(next)},
        {"normalizedTime", jsonNumber(animator.normalizedTime())},
        {"parameters", std::move(parameters)},
        {"pendingTriggers", std::move(pendingTriggers)},
    };
}

// Where the agent is headed: its last destination (null before the first) while it has a path.
nlohmann::json dumpAgent(const NavMeshAgent& agent) {
    return {
        {"destination", agent.hasPath() ? FieldCodec<Vec3>::write(agent.destination()) : nlohmann::json()},
        {"hasPath", agent.hasPath()},
        {"remainingDistance", jsonNumber(agent.remainingDistance())},
        {"onMesh", agent.isOnNavMesh()},
    };
}

nlohmann::json dumpClips(const ClipAnimation& clips) {
    // The name is fetched once, so the test for empty and the value written agree.
    const std::string playing = clips.playingClip();
    return {
        {"playing", playing.empty() ? nlohmann::json() : nlohmann::json(playing)},
        {"time", jsonNumber(clips.time())},
    };
}

// The routines and delayed calls of a behaviour, when it has any.
void dumpSchedules(const Behaviour& behaviour, const Schedules& schedules, nlohmann::json& out) {
    // A behaviour without routines has no entry in the index, so the key is left out instead of
    // being written as an empty list.
    if (const auto found = schedules.routines.find(&behaviour); found != schedules.routines.end()) {
        nlohmann::json names = nlohmann::json::array();
        for (std::string_view name : found->second)
            if (!name.empty()) names.push_back(name);
        // The count includes nameless routines: three running with one unnamed give a count of 3
        // and two names.
        out["routines"] = {{"count", found->second.size()}, {"names", std::move(names)}};
    }
    if (const auto found = schedules.invokes.find(&behaviour); found != schedules.invokes.end()) {
        nlohmann::json invokes = nlohmann::json::array();
        for (const InvokeScheduler::Pending& pending : found->second) {
            nlohmann::json call{{"method", pending.method}, {"due", pending.due}};
            if (pending.repeating) call["interval"] = jsonNumber(pending.interval);
            invokes.push_back(std::move(call));
        }
        out["invokes"] = std::move(invokes);
    }
}

nlohmann::json dumpComponent(Component& component, const Schedules& schedules) {
    nlohmann::json fields = nlohmann::json::object();
    for (const FieldInfo* field : component.classInfo().allFields())
        fields[field->name] = field->write(component);
    nlohmann::json out{{"type", component.classInfo().name}, {"fields", std::move(fields)}};
    // These tests are separate ifs, not a chain, so a component that matches several types gets
    // the keys of each.
    if (auto* behaviour = dynamic_cast<const Behaviour*>(&component)) {
        out["enabled"] = behaviour->enabled();
        dumpSchedules(*behaviour, schedules, out);
    }
    if (auto* body = dynamic_cast<const RigidBody*>(&component)) {
        out["velocity"] = FieldCodec<Vec3>::write(body->velocity());
        out["angularVelocity"] = FieldCodec<Vec3>::write(body->angularVelocity());
    }
    if (auto* animator = dynamic_cast<Animator*>(&component)) out["animator"] = dumpAnimator(*animator);
    if (auto* agent = dynamic_cast<const NavMeshAgent*>(&component)) out["navigation"] = dumpAgent(*agent);
    if (auto* clips = dynamic_cast<const ClipAnimation*>(&component)) out["clip"] = dumpClips(*clips);
    return out;
}

nlohmann::json dumpObject(const GameObject& object, const Schedules& schedules) {
    nlohmann::json components = nlohmann::json::array();
    for (const auto& component : object.components())
        components.push_back(dumpComponent(*component, schedules));
    return {
        {"path", object.path()},
        {"name", object.name()},
        {"tag", object.tag()},
        {"layer", object.layer()},
        {"activeSelf", object.activeSelf()},
        {"activeInScene", object.activeInHierarchy()},
        {"position", FieldCodec<Vec3>::write(object.transform().position())},
        {"rotation", FieldCodec<Quat>::write(object.transform().rotation())},
        {"localScale", FieldCodec<Vec3>::write(object.transform().localScale())},
        {"components", std::move(components)},
    };
}

} // namespace

nlohmann::json dumpScene(World& world) {
    // Gathered before the visit, since the behaviours met on the way are looked up in it.
    const Schedules schedules(world);
    nlohmann::json objects = nlohmann::json::array();
    // The list is flat: an object does not nest its children, and its place in the hierarchy shows
    // only in its path.
    world.forEachObject([&](GameObject& object) { objects.push_back(dumpObject(object, schedules)); });
    const Clock& clock = world.clock();
    return {
        {"scene", {{"name", world.scenes().activeSceneName()}, {"index", world.scenes().activeSceneIndex()}}},
        {"frameCount", clock.frameCount()},
        {"time", clock.time()},
        {"unscaledTime", clock.unscaledTime()},
        {"timeScale", jsonNumber(clock.timeScale())},
        {"physicsStep", jsonNumber(clock.physicsStep())},
        {"targetFrameRate", clock.targetFrameRate()},
        {"objects", std::move(objects)},
    };
}

} // namespace engine
