/*
 * Connects interface actions written in scene JSON to component methods. Reading resolves the
 * target and checks the method and its argument up front, so mistakes surface as FieldErrors that
 * carry the JSON path of the faulty part. Invoking looks the method up again by name and logs an
 * error instead of throwing when the target or method is missing. The two argument converters
 * translate between JSON and Arg for both reading and writing.
 */
#include "platform/ui/Binding.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace engine {

void Binding::invoke() const {
    Component* component = target.get();
    if (!component) {
        Log::error("interface action " + method + ": missing reference to its target");
        return;
    }
    const MethodInfo* info = component->classInfo().findMethod(method);
    if (!info) {
        Log::error("interface action: " + component->classInfo().name + " has no method \"" + method + "\"");
        return;
    }
    if (Trace::on())
        Trace::record("call", &component->gameObject(), info->name, nullptr, component->classInfo().name);
    World::guard(*component, info->name.c_str(), [&] { info->call(*component, arg); });
}

void invokeAll(const std::vector<Binding>& bindings) {
    // A binding may load a scene or destroy the widget; copy first so the walk stays valid.
    const std::vector<Binding> calls = bindings;
    for (const Binding& binding : calls)
        binding.invoke();
}

namespace {
// Whether an argument of kind `given` reaches a parameter of kind `wanted` unchanged: a whole number
// also serves a float parameter; a fraction never silently becomes a whole number.
bool argFits(ArgKind wanted, ArgKind given) {
    // A missing argument passes here whatever is wanted, so the caller has to test for it first.
    // Otherwise (Float, Int) fits and (Int, Float) does not.
    if (given == ArgKind::None || wanted == given) return true;
    return wanted == ArgKind::Float && given == ArgKind::Int;
}
} // namespace

Arg argFromJson(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>();
    // Must come before the general number test, which is true for integers as well: 2 becomes an
    // int, 2.0 a float.
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned, because a huge one read as int64_t would turn
        // negative: 2^64 - 1 would become -1 and pass the range check.
        if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t(INT_MAX)
                                       : !std::in_range<int>(value.get<int64_t>()))
            throw FieldError("expected a whole number that fits 32 bits");
        return value.get<int>();
    }
    if (value.is_number()) {
        // The negated comparison also rejects NaN, which compares false with everything. 1e39 is
        // rejected because a float ends near 3.4e38.
        if (!(std::fabs(value.get<double>()) <= std::numeric_limits<float>::max()))
            throw FieldError("expected a number within the range of a float");
        return value.get<float>();
    }
    if (value.is_string()) return value.get<std::string>();
    throwFieldType(value, "an argument (a number, a boolean or a string)");
}

Json argToJson(const Arg& arg) {
    switch (kindOf(arg)) {
    case ArgKind::Int:
        return std::get<int>(arg);
    case ArgKind::Float:
        return std::get<float>(arg);
    case ArgKind::Bool:
        return std::get<bool>(arg);
    case ArgKind::String:
        return std::get<std::string>(arg);
    case ArgKind::None:
        break;
    }
    // A null here reads back through argFromJson as an empty argument.
    return nullptr;
}

// Everything is built in a local binding and moved to `out` at the very end, so a failed read
// leaves `out` as it was.
void FieldCodec<Binding>::read(const Json& j, Binding& out, ReadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j.contains("method") || !j["method"].is_string())
        throwFieldType(j, "a binding {\"target\": \"#id:Type\", \"method\": \"Name\"}");
    // A misspelt key such as "args" is an error here; ignored, it would leave the action without
    // its argument.
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "arg")
            throw FieldError("unknown action property \"" + key +
                                 "\" (an action has \"target\", \"method\", \"arg\")",
                             "/" + key);
    Binding binding;
    try {
        FieldCodec<Ref<Component>>::read(j["target"], binding.target, ctx);
    } catch (FieldError& e) {
        // The reference codec knows only paths inside its own value, so the key is put in front
        // before the same error travels on.
        e.path = "/target" + e.path;
        throw;
    }
    binding.method = j["method"].get<std::string>();
    // Reading the reference can succeed and still yield none, and the next line dereferences it.
    if (!binding.target) throw FieldError("a binding needs a target", "/target");
    const MethodInfo* method = binding.target->classInfo().findMethod(binding.method);
    if (!method)
        throw FieldError(binding.target->classInfo().name + " has no method \"" + binding.method + "\"",
                         "/method");
    if (j.contains("arg")) {
        try {
            binding.arg = argFromJson(j["arg"]);
        } catch (FieldError& e) {
            e.path = "/arg";
            throw;
        }
    }
    // An explicit null "arg" gives kind None, just like an absent one.
    const ArgKind given = kindOf(binding.arg);
    // Has to precede argFits, which accepts None for every parameter kind.
    if (method->parameter != ArgKind::None && given == ArgKind::None)
        throw FieldError(binding.method + " needs a " + std::string(nameOf(method->parameter)) + " argument",
                         "/arg");
    if (!argFits(method->parameter, given)) {
        if (method->parameter == ArgKind::None)
            throw FieldError(binding.method + " takes no argument", "/arg");
        throw FieldError(binding.method + " needs a " + std::string(nameOf(method->parameter)) +
                             " argument, got " + nameOf(given),
                         "/arg");
    }
    out = std::move(binding);
}

Json FieldCodec<Binding>::write(const Binding& b) {
    Json out{{"target", describeReference(b.target.get())}, {"method", b.method}};
    if (kindOf(b.arg) != ArgKind::None) out["arg"] = argToJson(b.arg);
    return out;
}

} // namespace engine
