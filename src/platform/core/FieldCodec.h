/*
 * Gives each field type three static functions: read turns scene JSON into a value or throws
 * FieldError, write makes the JSON for a dump, and remap points a copy's references at the copied
 * objects. The field's type selects the specialization at compile time, and a type without one
 * does not compile because the primary template has no body. Plain values have an empty remap,
 * references ask the context, and vectors hand each item to their element's codec.
 */
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// A key as one token of a JSON pointer ("~" and "/" escaped), for error paths.
std::string pointerToken(std::string_view key);

// Declared ahead because the component reference codec needs the class record of its T.
template <class T> ClassInfo& classInfoOf();

// How a field type is read from scene data, written to a dump, and remapped in a copy.
template <class T, class Enable = void> struct FieldCodec;

[[noreturn]] void throwFieldType(const Json& value, const char* wanted);
// How a reference shows in a dump: the object's path, or null.
Json describeReference(const Object* target);
// Throws FieldError for a non-number or a magnitude above the largest float.
float readNumber(const Json& value);
// A float as JSON with the digits a float holds (0.02f writes 0.02, not 0.019999999552965164).
Json jsonNumber(float value);

template <> struct FieldCodec<bool> {
    static void read(const Json& j, bool& out, ReadContext&) {
        if (!j.is_boolean()) throwFieldType(j, "a boolean");
        out = j.get<bool>();
    }
    static Json write(const bool& v) { return v; }
    static void remap(bool&, const RemapContext&) {}
};

// The trait counts bool as integral, so it is excluded here and keeps its own codec, which refuses
// 0 and 1.
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& out, ReadContext&) {
        // The parser stores 3.0 as a floating-point number, so it is refused although it is whole.
        if (!j.is_number_integer()) throwFieldType(j, "an integer");
        // Checked here: the library's conversion wraps a number that does not fit.
        const bool fits = j.is_number_unsigned()
                              ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                              : std::in_range<T>(j.get<int64_t>());
        // The parser keeps non-negative numbers as unsigned, so each kind has its own test. For a
        // uint8_t field, 300 fails against 255 and -1 fails in_range.
        if (!fits)
            throw FieldError("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) +
                             " to " + std::to_string(std::numeric_limits<T>::max()));
        out = j.get<T>();
    }
    static Json write(const T& v) { return v; }
    static void remap(T&, const RemapContext&) {}
};

// An enum is stored by number, not by name, so renumbering its enumerators changes what existing
// scene data means.
template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const Json& j, T& out, ReadContext&) {
        if (!j.is_number_integer()) throwFieldType(j, "an integer");
        // Unsigned values are compared as unsigned because get<int64_t> would wrap the largest
        // ones: 18446744073709551615 would become -1 and pass.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(INT_MAX)
                                   : !std::in_range<int>(j.get<int64_t>()))
            throw FieldError("expected an integer that fits 32 bits");
        out = static_cast<T>(j.get<int>());
    }
    static Json write(const T& v) { return static_cast<int>(v); }
    static void remap(T&, const RemapContext&) {}
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const Json& j, T& out, ReadContext&) { out = static_cast<T>(readNumber(j)); }
    static Json write(const T& v) {
        // Only a float is rounded to its own digits; a wider type is written unchanged.
        if constexpr (std::is_same_v<T, float>)
            return jsonNumber(v);
        else
            return v;
    }
    static void remap(T&, const RemapContext&) {}
};

template <> struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& out, ReadContext&) {
        if (!j.is_string()) throwFieldType(j, "a string");
        out = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static void remap(std::string&, const RemapContext&) {}
};

template <> struct FieldCodec<Vec3> {
    static void read(const Json& j, Vec3& out, ReadContext&);
    static Json write(const Vec3& v) {
        return Json::array({jsonNumber(v.x), jsonNumber(v.y), jsonNumber(v.z)});
    }
    static void remap(Vec3&, const RemapContext&) {}
};

// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> {
    static void read(const Json& j, Quat& out, ReadContext& ctx);
    // Several sets of angles can describe one rotation, so a dump may show other angles than the
    // scene data gave.
    static Json write(const Quat& v);
    static void remap(Quat&, const RemapContext&) {}
};

template <> struct FieldCodec<Color> {
    static void read(const Json& j, Color& out, ReadContext&);
    // Alpha is written even when it is 1, so a colour read from three numbers comes out with four.
    static Json write(const Color& c) {
        return Json::array({jsonNumber(c.r), jsonNumber(c.g), jsonNumber(c.b), jsonNumber(c.a)});
    }
    static void remap(Color&, const RemapContext&) {}
};

template <> struct FieldCodec<Ref<GameObject>> {
    static void read(const Json& j, Ref<GameObject>& out, ReadContext& ctx);
    static Json write(const Ref<GameObject>& v) { return describeReference(v.get()); }
    // The cast relies on map answering a GameObject with a GameObject, which holds for a copy and
    // for the original itself.
    static void remap(Ref<GameObject>& v, const RemapContext& ctx) {
        v = Ref<GameObject>(static_cast<GameObject*>(ctx.map(v.get())));
    }
};

// is_base_of needs the full definition of T, so a forward declaration is not enough where a field
// of this type is registered.
template <class T> struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) throwFieldType(j, "a reference \"#id\" or \"#id:Type\"");
        // findComponent is asked for T's class or a subclass, which is what makes the unchecked
        // downcast valid. A null result stays null through the cast.
        out = Ref<T>(static_cast<T*>(ctx.findComponent(j.get<std::string>(), classInfoOf<T>())));
    }
    static Json write(const Ref<T>& v) { return describeReference(v.get()); }
    static void remap(Ref<T>& v, const RemapContext& ctx) { v = Ref<T>(static_cast<T*>(ctx.map(v.get()))); }
};

template <> struct FieldCodec<Prefab> {
    static void read(const Json& j, Prefab& out, ReadContext& ctx);
    static Json write(const Prefab& v);
    static void remap(Prefab& v, const RemapContext& ctx);
};

// Elements must be default-constructible and bind to T&, which rules out std::vector<bool>.
template <class T> struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) throwFieldType(j, "an array");
        // Filled aside and moved into place at the end, so one bad element leaves the old contents
        // untouched.
        std::vector<T> values(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::read(j[i], values[i], ctx);
            } catch (FieldError& e) {
                // Each level puts its index in front while the error travels outwards. A bad third
                // number in the second Vec3 arrives as "/2" and leaves as "/1/2".
                e.path = "/" + std::to_string(i) + e.path;
                throw;
            }
        }
        out = std::move(values);
    }
    static Json write(const std::vector<T>& v) {
        Json array = Json::array();
        for (const T& item : v)
            array.push_back(FieldCodec<T>::write(item));
        return array;
    }
    // Works in place, so the length and order of the list stay the same.
    static void remap(std::vector<T>& v, const RemapContext& ctx) {
        for (T& item : v)
            FieldCodec<T>::remap(item, ctx);
    }
};

} // namespace engine
