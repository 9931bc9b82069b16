#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/FieldCodec.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Helpers for field codecs that read nested scene data (animation controllers, clips, poses):
// every error is a FieldError whose path points at the offending value below the field.
namespace engine::reading {

[[noreturn]] void fail(const std::string& reason, const std::string& path = {});

// Runs `read`; a FieldError from it gets "/token" put in front of its path.
template <class F> decltype(auto) at(std::string_view token, F&& read) {
    try {
        return read();
    } catch (FieldError& e) {
        e.path = "/" + pointerToken(token) + e.path;
        throw;
    }
}
template <class F> decltype(auto) at(size_t index, F&& read) {
    return at(std::to_string(index), std::forward<F>(read));
}

// Refuses anything but a JSON object, and any key of it not in `keys`. `what` names the thing ("a state").
void expectObject(const Json& value, std::initializer_list<std::string_view> keys, const char* what);
void expectArray(const Json& value);

// A required non-empty string member.
std::string requiredName(const Json& object, const char* key);
std::string stringOr(const Json& object, const char* key, std::string fallback);
bool boolOr(const Json& object, const char* key, bool fallback);
float numberOr(const Json& object, const char* key, float fallback);
// A number member that must not be negative.
float nonNegativeOr(const Json& object, const char* key, float fallback);

// Runs `check` on the component each time scene data sets the named field of `type`, after the
// value is in place. Two fields that must agree each check the other once it has been read, so the
// pair is checked whatever order the fields come in.
void checkAfterRead(ClassInfo& type, std::string_view field, std::function<void(Component&)> check);

} // namespace engine::reading
