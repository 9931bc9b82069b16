#pragma once

#include <string>
#include <variant>

namespace engine {

// The one optional argument that named calls carry (messages, delayed calls, interface actions,
// animation events): none, or one int, float, bool or string.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;

enum class ArgKind { None, Int, Float, Bool, String };

ArgKind kindOf(const Arg& arg);
const char* nameOf(ArgKind kind);

// Converts `arg` to the parameter type a method expects; throws std::invalid_argument when it can't
// (numbers convert between int and float; nothing else converts).
int argAsInt(const Arg& arg);
float argAsFloat(const Arg& arg);
bool argAsBool(const Arg& arg);
std::string argAsString(const Arg& arg);

template <class T>
T argAs(const Arg& arg);
template <>
inline int argAs<int>(const Arg& arg) {
    return argAsInt(arg);
}
template <>
inline float argAs<float>(const Arg& arg) {
    return argAsFloat(arg);
}
template <>
inline bool argAs<bool>(const Arg& arg) {
    return argAsBool(arg);
}
template <>
inline std::string argAs<std::string>(const Arg& arg) {
    return argAsString(arg);
}

} // namespace engine
