/*
 * Turns a compiler type name into a short readable one, keeping the mangled text when demangling
 * fails.
 */
#include "platform/core/TypeName.h"

#include <cxxabi.h>
#include <memory>

namespace engine {

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Searching back from the first '<' spares template arguments: "std::vector<engine::A>"
    // becomes "vector<engine::A>".
    const auto template_start = name.find('<');
    const auto scope = name.rfind("::", template_start);
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

} // namespace engine
