/*
 * Tells which kind of value an argument holds and converts it for a caller that needs a certain
 * type. Each converter tries its own type first, the two numeric ones then accept the other
 * number, and whatever is left throws with both kinds named.
 */
#include "platform/core/Arg.h"

#include <stdexcept>

namespace engine {

// The cast relies on ArgKind listing its kinds in the same order as the alternatives of Arg;
// change the two together.
ArgKind kindOf(const Arg& arg) { return static_cast<ArgKind>(arg.index()); }

const char* nameOf(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
    }
    return "?";
}

namespace {
[[noreturn]] void wrongKind(const Arg& arg, ArgKind wanted) {
    throw std::invalid_argument(std::string("needs a ") + nameOf(wanted) + " argument, got " +
                                nameOf(kindOf(arg)));
}
} // namespace

int argAsInt(const Arg& arg) {
    if (auto* i = std::get_if<int>(&arg)) return *i;
    // Drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* f = std::get_if<float>(&arg)) return static_cast<int>(*f);
    wrongKind(arg, ArgKind::Int);
}

float argAsFloat(const Arg& arg) {
    if (auto* f = std::get_if<float>(&arg)) return *f;
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    wrongKind(arg, ArgKind::Float);
}

bool argAsBool(const Arg& arg) {
    if (auto* b = std::get_if<bool>(&arg)) return *b;
    wrongKind(arg, ArgKind::Bool);
}

std::string argAsString(const Arg& arg) {
    if (auto* s = std::get_if<std::string>(&arg)) return *s;
    wrongKind(arg, ArgKind::String);
}

} // namespace engine
