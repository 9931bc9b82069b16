/*
 * Turns a JSON array of steps into ScenarioStep values and throws SceneError at the first thing
 * wrong. parse gives each element to readStep, which checks the keys, finds the one ActionKind
 * whose key is present and calls its read function. Those functions take their values through a
 * StepReader, which knows the step's place in the document and so can point errors at the exact
 * value. Classes, methods and fields are looked up in the ClassRegistry while reading, so the
 * classes have to be registered before a scenario is read.
 */
#include "ScenarioReader.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/FieldCodec.h"
#include "platform/input/Input.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"
#include "platform/store/SettingsStore.h"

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

// One step object of the file, with errors that point into it.
class StepReader {
public:
    // Keeps references to the file name and the step, so both must outlive the reader; only the
    // pointer text is its own.
    StepReader(const std::string& file, const Json& step, std::string at)
        : file_(file), step_(step), at_(std::move(at)) {}

    const std::string& at() const { return at_; }
    const Json& json() const { return step_; }
    bool has(const std::string& key) const { return step_.contains(key); }

    // `key` empty: the step itself.
    [[noreturn]] void fail(const std::string& key, const std::string& reason) const {
        throw engine::SceneError(file_, key.empty() ? at_ : at_ + "/" + engine::pointerToken(key), reason);
    }

    // `below` is a JSON pointer under `key`'s value ("/2" for its third element).
    [[noreturn]] void failBelow(const std::string& key, const std::string& below,
                                const std::string& reason) const {
        // `below` is appended as it stands, so it must be empty or start with a slash: step "/3",
        // key "value" and "/2" give "/3/value/2".
        throw engine::SceneError(file_, at_ + "/" + engine::pointerToken(key) + below, reason);
    }

    std::string text(const char* key) const {
        // A missing key is reported at the step itself, as there is no value to point to. The
        // check must also come before step_[key], because indexing a const JSON object with an
        // absent key is undefined.
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        const Json& value = step_[key];
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            fail(key, "expected a non-empty string");
        return value.get<std::string>();
    }

    // An empty result means that the key is absent, since text() refuses an empty string that is
    // present.
    std::string optionalText(const char* key) const { return has(key) ? text(key) : std::string(); }

    const Json& value(const char* key) const {
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        return step_[key];
    }

    float number(const char* key) const {
        const Json& v = value(key);
        // The negated comparison also refuses NaN, which compares false with everything. The limit
        // matters because converting a double such as 1e39 to a float that cannot hold it is
        // undefined.
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= FLT_MAX)) fail(key, "expected a number");
        return v.get<float>();
    }

    int integer(const char* key) const {
        if (!has(key)) fail("", std::string("this step needs \"") + key + "\"");
        const Json& value = step_[key];
        // A number written as 3.0 is stored as floating point and is refused here, even though its
        // value is whole.
        if (!value.is_number_integer() || !fitsInt(value)) fail(key, "expected a 32-bit whole number");
        return value.get<int>();
    }

    // JSON integer -> int, any other number -> float, boolean -> bool, string -> string.
    std::optional<Arg> arg() const {
        if (!has("arg")) return std::nullopt;
        const Json& value = step_["arg"];
        if (value.is_boolean()) return Arg(value.get<bool>());
        if (value.is_string()) return Arg(value.get<std::string>());
        // Has to be tested before is_number(), which is true for integers too. So 3 becomes an int
        // argument and 3.0 a float one.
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
        // Non-negative integers are parsed as unsigned, and they are compared as such: read as
        // int64_t, 18446744073709551615 would become -1 and pass as an int.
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
    // Outside int and float the kinds must be equal, so a boolean is refused where a method takes
    // an int.
    const auto numeric = [](ArgKind k) { return k == ArgKind::Int || k == ArgKind::Float; };
    return wanted == given || (numeric(wanted) && numeric(given));
}

// Resolves "Class.Method" to the registered class and checks the argument against the method's
// declared parameter, so a misspelt name or a wrong argument stops the reading instead of showing
// up in the middle of a run.
ScenarioAction readCall(const StepReader& step) {
    const std::string call = step.text("call");
    const auto dot = call.find('.');
    // Exactly one dot with text on both sides: ".Open", "Door." and "Room.Door.Open" all fail.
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
    // Left empty when the step names no object; the runner then looks for the first object that
    // has the component.
    action.object = step.optionalText("object");

    const std::optional<Arg> arg = step.arg();
    const ArgKind wanted = method->parameter;
    // A missing argument is as much an error as an extra one, so both directions are checked
    // before the kinds are compared.
    if (wanted == ArgKind::None && arg) step.fail("arg", call + " takes no argument");
    if (wanted != ArgKind::None && !arg)
        step.fail("", call + " needs " + withArticle(wanted) + " argument (\"arg\")");
    if (arg && !fits(wanted, engine::kindOf(*arg)))
        step.fail("arg", call + " takes " + withArticle(wanted) + " argument, not " +
                             withArticle(engine::kindOf(*arg)));
    // Stored in the kind it was written in: an int given for a float parameter passes the check
    // above and is still an int here.
    if (arg) action.arg = *arg;
    return action;
}

// Unlike a call, a message has no class to check against, so its name and the kind of its argument
// are taken as written. The object is required.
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
    // keyProblem answers with the reason a key cannot be used, and with an empty string when there
    // is none.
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
    // Key names are checked here because the runner dereferences the result of keyFromName without
    // testing it. Button names are passed on unchecked.
    if (kind == InputSwitchAction::Kind::Key && !engine::keyFromName(action.name))
        step.fail(key, "unknown key \"" + action.name + "\" (keys: Tab, Q)");
    return action;
}

ScenarioAction readWidget(const StepReader& step, const char* key, WidgetAction::Kind kind) {
    WidgetAction action;
    action.kind = kind;
    action.widget = step.text(key);
    // The other kinds leave the value at its default, and the table does not list "value" among
    // their keys.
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
    // Splits at the last colon, so the object part may hold colons itself: "Room:2/Lamp:Light"
    // gives "Room:2/Lamp" and "Light".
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
    // The dot is searched for after the last colon, so dots in the object part do no harm: "Lamp
    // v1.5:Light.range" splits into "Lamp v1.5", "Light" and "range". A target without a colon is
    // refused by the check below, whatever the search finds.
    const auto colon = target.rfind(':');
    const auto dot = target.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || colon == 0 || dot == std::string::npos || dot + 1 == target.size() ||
        target.find('.', dot + 1) != std::string::npos)
        step.fail("setField", "expected \"Path/To/Object:Class.field\", got \"" + target + "\"");
    SetFieldAction action;
    // Passes on only what stands before the dot. An empty class part, as in "Lamp:.range", gets
    // past the check above and is refused in there.
    const auto [object, type] =
        readComponentTarget(step, "setField", target.substr(0, dot), "Path/To/Object:Class.field");
    action.object = object;
    action.type = type;
    const std::string fieldName = target.substr(dot + 1);
    action.field = type->findField(fieldName);
    if (!action.field)
        step.fail("setField",
                  type->name + " has no field \"" + fieldName + "\" (fields: " + fieldList(*type) + ")");
    // Kept as JSON until the step runs, because the value may name objects that only a live scene
    // can supply. Here it only has to be present.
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

// Decodes "value" with the codec for T. It suits types that name no objects, and is used for Vec3,
// Quat and bool; a value that may hold a reference has to wait for the run, as in readSetField.
template <class T> T readPlainValue(const StepReader& step) {
    T value{};
    NoReferences none;
    try {
        engine::FieldCodec<T>::read(step.value("value"), value, none);
    } catch (const engine::FieldError& e) {
        // The codec's path is relative to the value, so it is put under the step's "value": "/1"
        // in step 4 is reported at "/4/value/1".
        step.failBelow("value", e.path, e.what());
    }
    return value;
}

// Fills only the member that belongs to the kind: vector, rotation or flag. The text under the
// naming key is the object, except for Enabled, which needs a class as well.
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
        // The runner casts the component to Behaviour without a check of its own, so a class that
        // is not one must be stopped here.
        if (!type->isBehaviour) step.fail(key, type->name + " has no enabled flag (it is not a behaviour)");
        // Replaces the whole "Path/To/Object:Class" text stored above with the object part alone.
        action.object = object;
        action.type = type;
        action.flag = readPlainValue<bool>(step);
        break;
    }
    }
    return action;
}

// The largest time scale a step may set: past it a frame's physics would be one huge leap.
constexpr float largestTimeScale = 100.f;

ScenarioAction readTimeScale(const StepReader& step) {
    // The number stands under the key that names the step, so this kind has no "value" key.
    const float scale = step.number("timeScale");
    // Both ends are allowed: 0 and 100 pass, while -0.5 and 100.5 fail.
    if (!(scale >= 0.f && scale <= largestTimeScale))
        step.fail("timeScale",
                  "expected a time scale from 0 to " + std::to_string(static_cast<int>(largestTimeScale)));
    return TimeScaleAction{scale};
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
    // Without "finger" the action keeps its default finger; a number that is given has to be 1 or
    // more.
    if (step.has("finger")) {
        action.finger = step.integer("finger");
        if (action.finger < 1) step.fail("finger", "a finger is numbered from 1");
    }
    // Decides what "at" means when the step runs: with a widget it is an offset from the widget's
    // centre, without one a position on the screen.
    action.widget = step.optionalText("widget");
    const Json& at = step.value("at");
    // The order of the tests matters: the array and its size come before the elements are indexed,
    // and is_number() before get<double>(), which throws its own exception for a string.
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
    // These keys are permitted, not required; the read function asks for those it needs. None may
    // equal the naming key of any kind, or a step using it would count as having two actions.
    std::vector<std::string> extraKeys;
    ScenarioAction (*read)(const StepReader&);
};

// A new kind of step needs only a row here for its keys to be accepted and for it to appear in the
// error that lists the actions. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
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
    {"timeScale", {}, readTimeScale},
};

const std::string timingKeys[] = {"time", "frame"};

bool isTimingKey(const std::string& key) {
    return std::find(std::begin(timingKeys), std::end(timingKeys), key) != std::end(timingKeys);
}

// Accepts a key that any kind of step uses; whether it belongs to the step at hand is checked
// later, once the kind is known.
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

// Checks run from general to particular: the object, its keys, the timing, the single action, the
// keys of that action, and last the values. The first failure throws, so later checks can rely on
// the earlier ones.
ScenarioStep readStep(const std::string& file, const Json& json, size_t index) {
    const std::string at = "/" + std::to_string(index);
    if (!json.is_object())
        throw engine::SceneError(file, at, "a step is an object with a \"time\" or \"frame\" and one action");
    const StepReader step(file, json, at);

    // Comes before the search for an action so that a typing error is named: {"frame": 0, "clik":
    // "Play"} is reported as the unknown property "clik", not as a step without an action.
    for (const auto& [key, value] : json.items())
        if (!isKnownKey(key)) step.fail(key, "unknown step property \"" + key + "\"");

    // Counts 0, 1 or 2; both none and both together are refused, so the branch on "time" below can
    // take "frame" for granted.
    const size_t timings = std::count_if(std::begin(timingKeys), std::end(timingKeys),
                                         [&](const std::string& key) { return step.has(key); });
    if (timings != 1) step.fail("", "a step needs exactly one of \"time\" and \"frame\"");

    std::vector<const ActionKind*> present;
    // Collected in table order, so the error for several actions names the first two by the table,
    // not by the file.
    for (const ActionKind& kind : actionKinds)
        if (step.has(kind.key)) present.push_back(&kind);
    if (present.empty()) step.fail("", "a step needs one action: " + actionList());
    if (present.size() > 1)
        step.fail("", "a step has one action, this one has \"" + std::string(present[0]->key) + "\" and \"" +
                          present[1]->key + "\"");
    const ActionKind& kind = *present.front();
    // Catches keys that are known but belong to another kind, such as "arg" in a "click" step,
    // which would otherwise be ignored without a word.
    for (const auto& [key, value] : json.items())
        if (!isTimingKey(key) && key != kind.key &&
            std::find(kind.extraKeys.begin(), kind.extraKeys.end(), key) == kind.extraKeys.end())
            step.fail(key, "\"" + key + "\" does not belong to a \"" + kind.key + "\" step");

    ScenarioStep result;
    // The runner puts this pointer into its own messages, so failures during the run are placed in
    // the same way as errors found while reading.
    result.pointer = at;
    if (step.has("time")) {
        const Json& time = json["time"];
        // Written as a negated comparison so that NaN is refused along with negative times.
        if (!time.is_number() || !(time.get<double>() >= 0.0))
            step.fail("time", "expected a number of seconds, 0 or more");
        result.timing = ScenarioStep::Timing::Time;
        result.time = time.get<double>();
    } else {
        const Json& frame = json["frame"];
        // Unsigned values need no sign test, while signed ones are read as int64_t and must not be
        // negative. 2.0 is refused, being stored as floating point.
        if (!frame.is_number_integer() || (!frame.is_number_unsigned() && frame.get<int64_t>() < 0))
            step.fail("frame", "expected a frame index, a whole number 0 or more");
        result.timing = ScenarioStep::Timing::Frame;
        result.frame = frame.get<uint64_t>();
    }
    result.action = kind.read(step);
    return result;
}

} // namespace

std::vector<ScenarioStep> ScenarioReader::read(const std::filesystem::path& file) {
    return parse(engine::readJsonFile(file), file.string());
}

std::vector<ScenarioStep> ScenarioReader::parse(const Json& document, const std::string& file) {
    // The empty JSON pointer stands for the whole document.
    if (!document.is_array())
        throw engine::SceneError(file, "", "a scenario file holds a JSON array of steps");
    std::vector<ScenarioStep> steps;
    // One bad step throws out of the loop, so a caller gets the full list or none at all. An empty
    // array gives a scenario without steps.
    for (size_t i = 0; i < document.size(); ++i)
        steps.push_back(readStep(file, document[i], i));
    return steps;
}

} // namespace app
