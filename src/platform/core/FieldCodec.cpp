/*
 * Converts the field types whose codecs need no template, and holds the number and error helpers
 * that the templates share. A read checks the JSON kind first and assigns its output last, so a
 * failed read leaves the field as it was. Errors start without a path, and the array readers add
 * the index on the way out.
 */
#include "platform/core/FieldCodec.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

// Looks at each character once, so an added "~" is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string pointerToken(std::string_view key) {
    std::string token;
    for (char c : key) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

void throwFieldType(const Json& value, const char* wanted) {
    throw FieldError(std::string("expected ") + wanted + ", got " + value.type_name());
}

// A null target fails both casts and falls through to null. A component shows as its object's
// path, a colon and its class name.
Json describeReference(const Object* target) {
    if (auto* object = dynamic_cast<const GameObject*>(target)) return object->path();
    if (auto* component = dynamic_cast<const Component*>(target))
        return component->gameObject().path() + ":" + component->classInfo().name;
    return nullptr;
}

Json jsonNumber(float value) {
    // JSON has no infinity or NaN, so both are written as null.
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

// The range test is a negated <=, which also rejects NaN because comparing it gives false.
float readNumber(const Json& value) {
    if (!value.is_number()) throwFieldType(value, "a number");
    // A double beyond float's range would become infinity in the game.
    if (!(std::fabs(value.get<double>()) <= std::numeric_limits<float>::max()))
        throw FieldError("expected a number within the range of a float");
    return value.get<float>();
}

namespace {
template <size_t N> std::array<float, N> readFloats(const Json& j, const char* wanted) {
    if (!j.is_array() || j.size() != N) throwFieldType(j, wanted);
    std::array<float, N> values{};
    for (size_t i = 0; i < N; ++i) {
        try {
            values[i] = readNumber(j[i]);
        } catch (FieldError& e) {
            // readNumber leaves the path empty, so it is set here, not prefixed: a bad second
            // number gives "/1".
            e.path = "/" + std::to_string(i);
            throw;
        }
    }
    return values;
}
} // namespace

void FieldCodec<Vec3>::read(const Json& j, Vec3& out, ReadContext&) {
    const auto v = readFloats<3>(j, "an array of 3 numbers");
    out = {v[0], v[1], v[2]};
}

void FieldCodec<Quat>::read(const Json& j, Quat& out, ReadContext&) {
    const auto v = readFloats<3>(j, "Euler angles, an array of 3 numbers");
    out = quatFromEuler({v[0], v[1], v[2]});
}

Json FieldCodec<Quat>::write(const Quat& v) {
    const Vec3 e = eulerFromQuat(v);
    return FieldCodec<Vec3>::write(e);
}

void FieldCodec<Color>::read(const Json& j, Color& out, ReadContext&) {
    // Three numbers mean an opaque colour. Any other form goes to the four-number reader, whose
    // error names both accepted forms.
    if (j.is_array() && j.size() == 3) {
        const auto v = readFloats<3>(j, "a colour [r, g, b] or [r, g, b, a]");
        out = {v[0], v[1], v[2], 1.f};
        return;
    }
    const auto v = readFloats<4>(j, "a colour [r, g, b] or [r, g, b, a]");
    out = {v[0], v[1], v[2], v[3]};
}

void FieldCodec<Ref<GameObject>>::read(const Json& j, Ref<GameObject>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) throwFieldType(j, "an object reference \"#id\"");
    out = Ref<GameObject>(ctx.findObject(j.get<std::string>()));
}

void FieldCodec<Prefab>::read(const Json& j, Prefab& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = Prefab();
        return;
    }
    if (!j.is_string()) throwFieldType(j, "a template \"template:Name\" or an object reference \"#id\"");
    out = ctx.findPrefab(j.get<std::string>());
}

Json FieldCodec<Prefab>::write(const Prefab& v) {
    if (v.isNone()) return nullptr;
    return v.describe();
}

void FieldCodec<Prefab>::remap(Prefab& v, const RemapContext& ctx) {
    // Without a living original the template stays as it is. An original outside the copied
    // hierarchy maps to itself.
    if (GameObject* original = v.original().get())
        v = Prefab::fromObject(*static_cast<GameObject*>(ctx.map(original)));
}

} // namespace engine
