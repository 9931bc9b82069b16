#pragma once

#include <string>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/FieldCodec.h"

namespace engine {

// An interface action bound in scene data: a registered method of a component, called with no
// argument or one int, bool, float or string. The method is checked when the scene loads.
struct Binding {
    Ref<Component> target;
    std::string method;
    Arg arg;

    // Calls the method through the engine's error boundary; a none target logs one error line.
    void invoke() const;
};

// Calls every binding in order.
void invokeAll(const std::vector<Binding>& bindings);

// Scene form: {"target": "#id:Type", "method": "Name", "arg": 1}; "arg" is optional.
template <>
struct FieldCodec<Binding> {
    static void read(const Json& j, Binding& out, ReadContext& ctx);
    static Json write(const Binding& b);
    static void remap(Binding& b, const RemapContext& ctx) { FieldCodec<Ref<Component>>::remap(b.target, ctx); }
};

Arg argFromJson(const Json& value);
Json argToJson(const Arg& arg);

} // namespace engine
