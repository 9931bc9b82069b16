#include "Scenario.h"

#include "DumpFile.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/SceneError.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace app {
namespace {

using engine::Arg;
using engine::ArgKind;
using engine::Component;
using engine::GameObject;
using engine::Json;
using engine::Log;
using engine::World;

// Unscaled time added up from float frame steps can land a hair short of a step's time.
constexpr double dueTolerance = 1e-6;

std::string escapePointerToken(const std::string& key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~')
            escaped += "~0";
        else if (c == '/')
            escaped += "~1";
        else
            escaped += c;
    }
    return escaped;
}

// One step object of the file, with errors that point into it.
class StepReader {
public:
    StepReader(const std::string& file, const Json& step, std::string at)
        : file_(file), step_(step), at_(std::move(at)) {}

    const std::string& at() const { return at_; }
    const Json& json() const { return step_; }
    bool has(const std::string& key) const { return step_.contains(key); }

    // `key` empty: the step itself.
    [[noreturn]] void fail(const std::string& key, const std::string& reason) const {
        throw engine::SceneError(file_, key.empty() ? at_ : at_ + "/" + escapePointerToken(key), reason);
    }

    // `below` is a JSON pointer under `key`'s value ("/2" for its third element).
    [[noreturn]] void failBelow(const std::string& key, const std::string& below,
                                const std::string& reason) const {
        throw engine::SceneError(file_, at_ + "/" + escapePointerToken(key) + below, reason);
    }

    std::string text(const char* key) const {
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        const Json& value = step_[key];
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            fail(key, "expected a non-empty string");
        return value.get<std::string>();
    }

    std::string optionalText(const char* key) const { return has(key) ? text(key) : std::string(); }

    const Json& value(const char* key) const {
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        return step_[key];
    }

    float number(const char* key) const {
        const Json& v = value(key);
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= FLT_MAX)) fail(key, "expected a number");
        return v.get<float>();
    }

    int integer(const char* key) const {
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        const Json& value = step_[key];
        if (!value.is_number_integer() || !fitsInt(value)) fail(key, "expected a 32-bit whole number");
        return value.get<int>();
    }

    // JSON integer -> int, any other number -> float, boolean -> bool, string -> string.
    std::optional<Arg> arg() const {
        if (!has("arg")) return std::nullopt;
        const Json& value = step_["arg"];
        if (value.is_boolean()) return Arg(value.get<bool>());
        if (value.is_string()) return Arg(value.get<std::string>());
        if (value.is_number_integer()) {
            if (!fitsInt(value)) fail("arg", "an integer argument must fit in 32 bits");
            return Arg(value.get<int>());
        }
        if (value.is_number()) {
            const double number = value.get<double>();
            if (!(std::fabs(number) <= FLT_MAX)) fail("arg", "the number is too large for a float argument");
            return Arg(static_cast<float>(number));
        }
        fail("arg", "an argument is a number, a boolean or a string");
    }

private:
    static bool fitsInt(const Json& value) {
        if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(INT_MAX);
        const int64_t number = value.get<int64_t>();
        return number >= INT_MIN && number <= INT_MAX;
    }

    const std::string& file_;
    const Json& step_;
    std::string at_;
};

std::string withArticle(ArgKind kind) {
    return (kind == ArgKind::Int ? "an " : "a ") + std::string(engine::nameOf(kind));
}

// Whether `given` can be passed where a method takes `wanted` (numbers convert between int and float).
bool fits(ArgKind wanted, ArgKind given) {
    const auto numeric = [](ArgKind k) { return k == ArgKind::Int || k == ArgKind::Float; };
    return wanted == given || (numeric(wanted) && numeric(given));
}

ScenarioAction readCall(const StepReader& step) {
    const std::string call = step.text("call");
    const auto dot = call.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call.size() ||
        call.find('.', dot + 1) != std::string::npos)
        step.fail("call", "expected \"Class.Method\", got \"" + call + "\"");
    CallAction action;
    const std::string className = call.substr(0, dot);
    action.type = engine::ClassRegistry::find(className);
    if (!action.type) step.fail("call", "unknown class \"" + className + "\"");
    action.method = call.substr(dot + 1);
    const engine::MethodInfo* method = action.type->findMethod(action.method);
    if (!method) step.fail("call", className + " has no method \"" + action.method + "\"");
    action.object = step.optionalText("object");

    const std::optional<Arg> arg = step.arg();
    const ArgKind wanted = method->parameter;
    if (wanted == ArgKind::None && arg) step.fail("arg", call + " takes no argument");
    if (wanted != ArgKind::None && !arg)
        step.fail("", call + " needs " + withArticle(wanted) + " argument (\"arg\")");
    if (arg && !fits(wanted, engine::kindOf(*arg)))
        step.fail("arg", call + " takes " + withArticle(wanted) + " argument, not " +
                             withArticle(engine::kindOf(*arg)));
    if (arg) action.arg = *arg;
    return action;
}

ScenarioAction readMessage(const StepReader& step) {
    MessageAction action;
    action.message = step.text("message");
    action.object = step.text("object");
    if (const std::optional<Arg> arg = step.arg()) action.arg = *arg;
    return action;
}

ScenarioAction readSet(const StepReader& step) {
    SetAction action;
    action.key = step.text("set");
    if (const std::string problem = engine::SettingsStore::keyProblem(action.key); !problem.empty())
        step.fail("set", problem);
    action.value = step.integer("value");
    return action;
}

ScenarioAction readAxis(const StepReader& step) {
    AxisAction action;
    action.axis = step.text("axis");
    action.value = step.number("value");
    return action;
}

ScenarioAction readSwitch(const StepReader& step, const char* key, InputSwitchAction::Kind kind, bool down) {
    InputSwitchAction action{kind, step.text(key), down};
    if (kind == InputSwitchAction::Kind::Key && !engine::keyFromName(action.name))
        step.fail(key, "unknown key \"" + action.name + "\" (keys: Tab, Q)");
    return action;
}

ScenarioAction readWidget(const StepReader& step, const char* key, WidgetAction::Kind kind) {
    WidgetAction action;
    action.kind = kind;
    action.widget = step.text(key);
    if (kind == WidgetAction::Kind::Slide) action.value = step.number("value");
    return action;
}

ScenarioAction readDump(const StepReader& step) {
    return DumpAction{step.text("dump")};
}

// "Path/To/Object:Class": the object part may hold slashes and spaces, the class part is a registered
// class name. Returns the object part and the class.
std::pair<std::string, const engine::ClassInfo*>
readComponentTarget(const StepReader& step, const char* key, const std::string& target, const char* form) {
    const auto colon = target.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == target.size())
        step.fail(key, std::string("expected \"") + form + "\", got \"" + target + "\"");
    const std::string className = target.substr(colon + 1);
    const engine::ClassInfo* type = engine::ClassRegistry::find(className);
    if (!type) step.fail(key, "unknown class \"" + className + "\"");
    return {target.substr(0, colon), type};
}

std::string fieldList(const engine::ClassInfo& type) {
    std::string list;
    for (const engine::FieldInfo* field : type.allFields())
        list += (list.empty() ? "" : ", ") + field->name;
    return list.empty() ? "none" : list;
}

ScenarioAction readSetField(const StepReader& step) {
    const std::string target = step.text("setField");
    const auto colon = target.rfind(':');
    const auto dot = target.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || colon == 0 || dot == std::string::npos || dot + 1 == target.size() ||
        target.find('.', dot + 1) != std::string::npos)
        step.fail("setField", "expected \"Path/To/Object:Class.field\", got \"" + target + "\"");
    SetFieldAction action;
    const auto [object, type] =
        readComponentTarget(step, "setField", target.substr(0, dot), "Path/To/Object:Class.field");
    action.object = object;
    action.type = type;
    const std::string fieldName = target.substr(dot + 1);
    action.field = type->findField(fieldName);
    if (!action.field)
        step.fail("setField",
                  type->name + " has no field \"" + fieldName + "\" (fields: " + fieldList(*type) + ")");
    action.value = step.value("value");
    return action;
}

// Scene data that holds no reference: reading it needs no scene.
class NoReferences : public engine::ReadContext {
public:
    GameObject* findObject(const std::string&) override { return nullptr; }
    Component* findComponent(const std::string&, const engine::ClassInfo&) override { return nullptr; }
    engine::Prefab findPrefab(const std::string&) override { return {}; }
};

template <class T> T readPlainValue(const StepReader& step) {
    T value{};
    NoReferences none;
    try {
        engine::FieldCodec<T>::read(step.value("value"), value, none);
    } catch (const engine::FieldError& e) {
        step.failBelow("value", e.path, e.what());
    }
    return value;
}

ScenarioAction readSetState(const StepReader& step, const char* key, SetStateAction::Kind kind) {
    using Kind = SetStateAction::Kind;
    SetStateAction action;
    action.kind = kind;
    action.object = step.text(key);
    switch (kind) {
    case Kind::Position:
    case Kind::Velocity:
    case Kind::AngularVelocity:
        action.vector = readPlainValue<engine::Vec3>(step);
        break;
    case Kind::Rotation:
        action.rotation = readPlainValue<engine::Quat>(step);
        break;
    case Kind::Active:
        action.flag = readPlainValue<bool>(step);
        break;
    case Kind::Enabled: {
        const auto [object, type] = readComponentTarget(step, key, action.object, "Path/To/Object:Class");
        if (!type->isBehaviour) step.fail(key, type->name + " has no enabled flag (it is not a behaviour)");
        action.object = object;
        action.type = type;
        action.flag = readPlainValue<bool>(step);
        break;
    }
    }
    return action;
}

ScenarioAction readTouch(const StepReader& step) {
    TouchAction action;
    const std::string phase = step.text("touch");
    if (phase == "down")
        action.phase = TouchAction::Phase::Down;
    else if (phase == "move")
        action.phase = TouchAction::Phase::Move;
    else if (phase == "up")
        action.phase = TouchAction::Phase::Up;
    else
        step.fail("touch", "expected \"down\", \"move\" or \"up\", got \"" + phase + "\"");
    if (step.has("finger")) {
        action.finger = step.integer("finger");
        if (action.finger < 1) step.fail("finger", "a finger is numbered from 1");
    }
    action.widget = step.optionalText("widget");
    const Json& at = step.value("at");
    if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number() ||
        !(std::fabs(at[0].get<double>()) <= FLT_MAX) || !(std::fabs(at[1].get<double>()) <= FLT_MAX))
        step.fail("at", "expected [x, y], two numbers");
    action.x = at[0].get<float>();
    action.y = at[1].get<float>();
    return action;
}

// Each kind of step: the key that names it, the other keys it may have, and how it is read.
struct ActionKind {
    const char* key;
    std::vector<std::string> extraKeys;
    ScenarioAction (*read)(const StepReader&);
};

const ActionKind actionKinds[] = {
    {"call", {"object", "arg"}, readCall},
    {"message", {"object", "arg"}, readMessage},
    {"set", {"value"}, readSet},
    {"axis", {"value"}, readAxis},
    {"pressButton",
     {},
     [](const StepReader& s) { return readSwitch(s, "pressButton", InputSwitchAction::Kind::Button, true); }},
    {"releaseButton",
     {},
     [](const StepReader& s) {
         return readSwitch(s, "releaseButton", InputSwitchAction::Kind::Button, false);
     }},
    {"pressKey",
     {},
     [](const StepReader& s) { return readSwitch(s, "pressKey", InputSwitchAction::Kind::Key, true); }},
    {"releaseKey",
     {},
     [](const StepReader& s) { return readSwitch(s, "releaseKey", InputSwitchAction::Kind::Key, false); }},
    {"press", {}, [](const StepReader& s) { return readWidget(s, "press", WidgetAction::Kind::Press); }},
    {"release",
     {},
     [](const StepReader& s) { return readWidget(s, "release", WidgetAction::Kind::Release); }},
    {"click", {}, [](const StepReader& s) { return readWidget(s, "click", WidgetAction::Kind::Click); }},
    {"slide",
     {"value"},
     [](const StepReader& s) { return readWidget(s, "slide", WidgetAction::Kind::Slide); }},
    {"dump", {}, readDump},
    {"setField", {"value"}, readSetField},
    {"setPosition",
     {"value"},
     [](const StepReader& s) { return readSetState(s, "setPosition", SetStateAction::Kind::Position); }},
    {"setRotation",
     {"value"},
     [](const StepReader& s) { return readSetState(s, "setRotation", SetStateAction::Kind::Rotation); }},
    {"setActive",
     {"value"},
     [](const StepReader& s) { return readSetState(s, "setActive", SetStateAction::Kind::Active); }},
    {"setEnabled",
     {"value"},
     [](const StepReader& s) { return readSetState(s, "setEnabled", SetStateAction::Kind::Enabled); }},
    {"setVelocity",
     {"value"},
     [](const StepReader& s) { return readSetState(s, "setVelocity", SetStateAction::Kind::Velocity); }},
    {"setAngularVelocity",
     {"value"},
     [](const StepReader& s) {
         return readSetState(s, "setAngularVelocity", SetStateAction::Kind::AngularVelocity);
     }},
    {"touch", {"finger", "widget", "at"}, readTouch},
};

const std::string timingKeys[] = {"time", "frame"};

bool isTimingKey(const std::string& key) {
    return std::find(std::begin(timingKeys), std::end(timingKeys), key) != std::end(timingKeys);
}

bool isKnownKey(const std::string& key) {
    if (isTimingKey(key)) return true;
    for (const ActionKind& kind : actionKinds)
        if (key == kind.key ||
            std::find(kind.extraKeys.begin(), kind.extraKeys.end(), key) != kind.extraKeys.end())
            return true;
    return false;
}

std::string actionList() {
    std::string list;
    for (const ActionKind& kind : actionKinds)
        list += (list.empty() ? "\"" : ", \"") + std::string(kind.key) + "\"";
    return list;
}

ScenarioStep readStep(const std::string& file, const Json& json, size_t index) {
    const std::string at = "/" + std::to_string(index);
    if (!json.is_object())
        throw engine::SceneError(file, at, "a step is an object with a \"time\" or \"frame\" and one action");
    const StepReader step(file, json, at);

    for (const auto& [key, value] : json.items())
        if (!isKnownKey(key)) step.fail(key, "unknown step property \"" + key + "\"");

    const size_t timings = std::count_if(std::begin(timingKeys), std::end(timingKeys),
                                         [&](const std::string& key) { return step.has(key); });
    if (timings != 1) step.fail("", "a step needs exactly one of \"time\" and \"frame\"");

    std::vector<const ActionKind*> present;
    for (const ActionKind& kind : actionKinds)
        if (step.has(kind.key)) present.push_back(&kind);
    if (present.empty()) step.fail("", "a step needs one action: " + actionList());
    if (present.size() > 1)
        step.fail("", "a step has one action, this one has \"" + std::string(present[0]->key) + "\" and \"" +
                          present[1]->key + "\"");
    const ActionKind& kind = *present.front();
    for (const auto& [key, value] : json.items())
        if (!isTimingKey(key) && key != kind.key &&
            std::find(kind.extraKeys.begin(), kind.extraKeys.end(), key) == kind.extraKeys.end())
            step.fail(key, "\"" + key + "\" does not belong to a \"" + kind.key + "\" step");

    ScenarioStep result;
    result.pointer = at;
    if (step.has("time")) {
        const Json& time = json["time"];
        if (!time.is_number() || !(time.get<double>() >= 0.0))
            step.fail("time", "expected a number of seconds, 0 or more");
        result.timing = ScenarioStep::Timing::Time;
        result.time = time.get<double>();
    } else {
        const Json& frame = json["frame"];
        if (!frame.is_number_integer() || (!frame.is_number_unsigned() && frame.get<int64_t>() < 0))
            step.fail("frame", "expected a frame index, a whole number 0 or more");
        result.timing = ScenarioStep::Timing::Frame;
        result.frame = frame.get<uint64_t>();
    }
    result.action = kind.read(step);
    return result;
}

// By scene id ("#12"), by name, or by path from the scene root; active objects first, as the
// scene's own searches do.
GameObject* findObject(World& world, const std::string& nameOrPath) {
    if (nameOrPath.size() > 1 && nameOrPath.front() == '#') {
        const std::string id = nameOrPath.substr(1);
        GameObject* active = nullptr;
        GameObject* any = nullptr;
        world.forEachObject([&](GameObject& object) {
            if (object.sceneId() != id) return;
            if (!active && object.activeInHierarchy()) active = &object;
            if (!any) any = &object;
        });
        return active ? active : any;
    }
    if (GameObject* active = world.find(nameOrPath)) return active;
    const std::string_view path =
        nameOrPath.starts_with('/') ? std::string_view(nameOrPath).substr(1) : std::string_view(nameOrPath);
    GameObject* found = nullptr;
    world.forEachObject([&](GameObject& object) {
        if (!found && (object.name() == nameOrPath || object.path() == path)) found = &object;
    });
    return found;
}

Component* componentOf(const GameObject& object, const engine::ClassInfo& type) {
    for (const auto& component : object.components())
        if (component->classInfo().isA(type)) return component.get();
    return nullptr;
}

Component* firstComponent(World& world, const engine::ClassInfo& type) {
    Component* active = nullptr;
    Component* any = nullptr;
    world.forEachObject([&](GameObject& object) {
        if (active) return;
        Component* found = componentOf(object, type);
        if (!found) return;
        if (object.activeInHierarchy()) active = found;
        if (!any) any = found;
    });
    return active ? active : any;
}

// References in a value a step sets: "#id" (an object's id in its scene file), an object's path or
// name, either followed by ":Class" for a component, or "template:Name".
class LiveReferences : public engine::ReadContext {
public:
    explicit LiveReferences(World& world) : world_(world) {}

    GameObject* findObject(const std::string& reference) override {
        GameObject* found = app::findObject(world_, reference);
        if (!found) throw engine::FieldError("no object \"" + reference + "\"");
        return found;
    }

    Component* findComponent(const std::string& reference, const engine::ClassInfo& type) override {
        std::string objectPart = reference;
        const engine::ClassInfo* wanted = &type;
        if (const auto colon = reference.rfind(':'); colon != std::string::npos && colon > 0) {
            const std::string typeName = reference.substr(colon + 1);
            wanted = engine::ClassRegistry::find(typeName);
            if (!wanted) throw engine::FieldError("unknown class \"" + typeName + "\" in " + reference);
            if (!wanted->isA(type)) throw engine::FieldError(reference + " is not a " + type.name);
            objectPart = reference.substr(0, colon);
        }
        Component* found = componentOf(*findObject(objectPart), *wanted);
        if (!found) throw engine::FieldError("\"" + objectPart + "\" has no " + wanted->name);
        return found;
    }

    engine::Prefab findPrefab(const std::string& reference) override {
        static constexpr std::string_view prefix = "template:";
        if (!reference.starts_with(prefix)) return engine::Prefab::fromObject(*findObject(reference));
        try {
            return engine::Prefab::fromTemplate(
                world_.scenes().templates().get(reference.substr(prefix.size())));
        } catch (const engine::SceneError& e) {
            throw engine::FieldError(e.what());
        }
    }

private:
    World& world_;
};

class StepRunner {
public:
    StepRunner(World& world, const std::string& file, const ScenarioStep& step, int& failedDumps)
        : world_(world), file_(file), step_(step), failedDumps_(failedDumps) {}

    void operator()(const CallAction& call) const {
        Component* target = nullptr;
        if (!call.object.empty()) {
            GameObject* object = findObject(world_, call.object);
            if (!object) return problem("no object \"" + call.object + "\"");
            target = componentOf(*object, *call.type);
            if (!target) return problem("\"" + call.object + "\" has no " + call.type->name + " component");
        } else {
            target = firstComponent(world_, *call.type);
            if (!target) return problem("no object has a " + call.type->name + " component");
        }
        const engine::MethodInfo* method = target->classInfo().findMethod(call.method);
        if (engine::Trace::on())
            engine::Trace::record("call", &target->gameObject(), method->name, nullptr,
                                  target->classInfo().name);
        World::guard(*target, method->name.c_str(), [&] { method->call(*target, call.arg); });
    }

    void operator()(const MessageAction& message) const {
        GameObject* object = findObject(world_, message.object);
        if (!object) return problem("no object \"" + message.object + "\"");
        object->sendMessageUpwards(message.message, message.arg);
    }

    void operator()(const SetAction& set) const {
        world_.settings().setInt(set.key, set.value);
        world_.settings().save();
    }

    void operator()(const AxisAction& axis) const {
        world_.system<engine::InputState>().setAxis(axis.axis, axis.value);
    }

    void operator()(const InputSwitchAction& input) const {
        auto& state = world_.system<engine::InputState>();
        if (input.kind == InputSwitchAction::Kind::Button) {
            input.down ? state.pressButton(input.name) : state.releaseButton(input.name);
            return;
        }
        const engine::Key key = *engine::keyFromName(input.name);
        input.down ? state.pressKey(key) : state.releaseKey(key);
    }

    void operator()(const WidgetAction& widget) const {
        GameObject* object = findObject(world_, widget.widget);
        if (!object) return problem("no widget \"" + widget.widget + "\"");
        auto& ui = world_.system<engine::UiSystem>();
        bool done = false;
        switch (widget.kind) {
        case WidgetAction::Kind::Press:
            done = ui.press(*object);
            break;
        case WidgetAction::Kind::Release:
            done = ui.release(*object);
            break;
        case WidgetAction::Kind::Click:
            done = ui.click(*object);
            break;
        case WidgetAction::Kind::Slide:
            done = ui.dragSlider(*object, widget.value) && ui.releaseSlider(*object);
            break;
        }
        if (!done)
            Log::warning("scenario: step " + step_.pointer + ": \"" + widget.widget + "\" did not react");
    }

    void operator()(const DumpAction& dump) const {
        const std::string reason = writeDumpFile(dump.file, engine::dumpScene(world_));
        if (reason.empty()) return;
        ++failedDumps_;
        problem("cannot write the dump file " + dump.file.string() + " (" + reason + ")");
    }

    void operator()(const SetFieldAction& set) const {
        GameObject& object = requireObject(set.object);
        Component* target = componentOf(object, *set.type);
        if (!target) fail("", "\"" + set.object + "\" has no " + set.type->name + " component");
        LiveReferences references(world_);
        try {
            set.field->read(*target, set.value, references);
        } catch (const engine::FieldError& e) {
            fail("/value" + e.path, set.type->name + "." + set.field->name + ": " + e.what());
        }
        // A static collider's fields are otherwise compared only a few colliders a step.
        if (auto* collider = dynamic_cast<engine::Collider*>(target)) collider->markShapeChanged();
    }

    void operator()(const SetStateAction& set) const {
        using Kind = SetStateAction::Kind;
        GameObject& object = requireObject(set.object);
        switch (set.kind) {
        case Kind::Position:
            object.transform().setPosition(set.vector);
            break;
        case Kind::Rotation:
            object.transform().setRotation(set.rotation);
            break;
        case Kind::Active:
            object.setActive(set.flag);
            break;
        case Kind::Enabled: {
            auto* behaviour = static_cast<engine::Behaviour*>(componentOf(object, *set.type));
            if (!behaviour) fail("", "\"" + set.object + "\" has no " + set.type->name + " component");
            behaviour->setEnabled(set.flag);
            break;
        }
        case Kind::Velocity:
        case Kind::AngularVelocity: {
            auto* body = object.getComponent<engine::RigidBody>();
            if (!body) fail("", "\"" + set.object + "\" has no RigidBody");
            set.kind == Kind::Velocity ? body->setVelocity(set.vector) : body->setAngularVelocity(set.vector);
            break;
        }
        }
    }

    void operator()(const TouchAction& touch) const {
        auto& ui = world_.system<engine::UiSystem>();
        glm::vec2 at(touch.x, touch.y);
        if (!touch.widget.empty()) {
            GameObject* object = findObject(world_, touch.widget);
            const engine::Widget* widget = object ? object->getComponent<engine::Widget>() : nullptr;
            if (!widget) return problem("no widget \"" + touch.widget + "\"");
            const std::optional<engine::ScreenRect> rect = ui.screenRect(*widget);
            const engine::Canvas* canvas = object->getComponentInParent<engine::Canvas>();
            if (!rect || !canvas) return problem("\"" + touch.widget + "\" is not on a canvas");
            const float scale = canvas->scaleFactor(ui.screenSize());
            at = rect->centre + glm::vec2(touch.x, -touch.y) * scale;
        }
        switch (touch.phase) {
        case TouchAction::Phase::Down:
            ui.pointerDown(touch.finger, at);
            break;
        case TouchAction::Phase::Move:
            ui.pointerMove(touch.finger, at);
            break;
        case TouchAction::Phase::Up:
            ui.pointerUp(touch.finger, at);
            break;
        }
    }

    void problem(const std::string& what) const {
        Log::error("scenario: step " + step_.pointer + ": " + what);
    }

private:
    GameObject& requireObject(const std::string& nameOrPath) const {
        GameObject* object = findObject(world_, nameOrPath);
        if (!object) fail("", "no object \"" + nameOrPath + "\"");
        return *object;
    }

    // Ends the run: a step that cannot set what it names would make the rest test something else.
    [[noreturn]] void fail(const std::string& below, const std::string& reason) const {
        throw engine::SceneError(file_, step_.pointer + below, reason);
    }

    World& world_;
    const std::string& file_;
    const ScenarioStep& step_;
    int& failedDumps_;
};

} // namespace

Scenario Scenario::read(const std::filesystem::path& file) {
    return parse(engine::readJsonFile(file), file.string());
}

Scenario Scenario::parse(const Json& document, const std::string& file) {
    if (!document.is_array())
        throw engine::SceneError(file, "", "a scenario file holds a JSON array of steps");
    Scenario scenario;
    scenario.file_ = file;
    for (size_t i = 0; i < document.size(); ++i) {
        scenario.steps_.push_back(readStep(file, document[i], i));
        auto& order = scenario.steps_.back().timing == ScenarioStep::Timing::Time ? scenario.byTime_
                                                                                  : scenario.byFrame_;
        order.push_back(i);
    }
    const auto& steps = scenario.steps_;
    std::stable_sort(scenario.byTime_.begin(), scenario.byTime_.end(),
                     [&](size_t a, size_t b) { return steps[a].time < steps[b].time; });
    std::stable_sort(scenario.byFrame_.begin(), scenario.byFrame_.end(),
                     [&](size_t a, size_t b) { return steps[a].frame < steps[b].frame; });
    return scenario;
}

void Scenario::runDue(World& world, uint64_t frameIndex, double elapsed) {
    std::vector<size_t> due;
    while (nextByTime_ < byTime_.size() && steps_[byTime_[nextByTime_]].time <= elapsed + dueTolerance)
        due.push_back(byTime_[nextByTime_++]);
    while (nextByFrame_ < byFrame_.size() && steps_[byFrame_[nextByFrame_]].frame <= frameIndex)
        due.push_back(byFrame_[nextByFrame_++]);
    std::sort(due.begin(), due.end());
    for (size_t index : due) {
        const ScenarioStep& step = steps_[index];
        const StepRunner runner(world, file_, step, failedDumps_);
        try {
            std::visit(runner, step.action);
        } catch (const engine::SceneError&) {
            throw;
        } catch (const std::exception& e) {
            runner.problem(e.what());
        } catch (...) {
            runner.problem("unknown exception");
        }
    }
}

size_t Scenario::pendingCount() const {
    return byTime_.size() - nextByTime_ + byFrame_.size() - nextByFrame_;
}

} // namespace app
