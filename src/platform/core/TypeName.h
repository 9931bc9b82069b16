#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The readable name of a C++ type, without namespaces ("engine::GameObject" -> "GameObject").
std::string readableTypeName(const std::type_info& type);

template <class T>
const std::string& typeNameOf() {
    static const std::string name = readableTypeName(typeid(T));
    return name;
}

} // namespace engine
