/*
 * Reads typed members from JSON objects and turns bad data into FieldError exceptions. The readers
 * nest through at, which adds one path token per level while the exception travels outwards, so
 * the innermost code only names its own part. Optional members fall back only when absent; a
 * present member of the wrong type is an error.
 */
#include "platform/animation/DataReading.h"

#include "platform/core/FieldCodec.h"

#include <algorithm>

namespace engine::reading {

void fail(const std::string& reason, const std::string& path) {
    throw FieldError(reason, path);
}

void expectObject(const Json& value, std::initializer_list<std::string_view> keys, const char* what) {
    if (!value.is_object()) throwFieldType(value, what);
    // Unknown keys are refused so that a misspelt optional member cannot silently become its
    // default.
    for (const auto& [key, member] : value.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            fail("unknown property \"" + key + "\" of " + what, "/" + pointerToken(key));
}

void expectArray(const Json& value) {
    if (!value.is_array()) throwFieldType(value, "an array");
}

std::string requiredName(const Json& object, const char* key) {
    // A missing member is reported at the object itself, as it has no value to point at; a wrong
    // or empty one is reported below the key.
    if (!object.contains(key)) fail(std::string("missing \"") + key + "\"");
    return at(key, [&] {
        const Json& value = object[key];
        if (!value.is_string()) throwFieldType(value, "a string");
        std::string name = value.get<std::string>();
        if (name.empty()) fail("expected a name, got an empty string");
        return name;
    });
}

std::string stringOr(const Json& object, const char* key, std::string fallback) {
    if (!object.contains(key)) return fallback;
    return at(key, [&] {
        if (!object[key].is_string()) throwFieldType(object[key], "a string");
        return object[key].get<std::string>();
    });
}

bool boolOr(const Json& object, const char* key, bool fallback) {
    if (!object.contains(key)) return fallback;
    return at(key, [&] {
        if (!object[key].is_boolean()) throwFieldType(object[key], "a boolean");
        return object[key].get<bool>();
    });
}

float numberOr(const Json& object, const char* key, float fallback) {
    if (!object.contains(key)) return fallback;
    return at(key, [&] { return readNumber(object[key]); });
}

float nonNegativeOr(const Json& object, const char* key, float fallback) {
    const float value = numberOr(object, key, fallback);
    // This runs outside at, so the path token is added by hand. The fallback passes the same test.
    if (value < 0.f) fail(std::string("\"") + key + "\" must not be negative", "/" + pointerToken(key));
    return value;
}

void checkAfterRead(ClassInfo& type, std::string_view field, std::function<void(Component&)> check) {
    for (FieldInfo& f : type.fields) {
        if (f.name != field) continue;
        // The previous reader is captured before being replaced, so several checks on one field
        // run in the order they were added. If reading throws, the check is skipped.
        f.read = [read = f.read, check](Component& c, const Json& j, ReadContext& ctx) {
            read(c, j, ctx);
            check(c);
        };
        return;
    }
    // A wrong field name is a mistake in the calling code, not in scene data, hence logic_error
    // instead of FieldError.
    throw std::logic_error("checkAfterRead: " + type.name + " has no field " + std::string(field));
}

} // namespace engine::reading
