/*
 * Finds registered classes by name, and fields and methods by walking from a class up through its
 * bases. The registry holds pointers, not copies, so a ClassInfo must stay alive for as long as it
 * can be looked up.
 */
#include "platform/core/ClassInfo.h"

#include <algorithm>
#include <map>

#include "platform/core/Behaviour.h"

namespace engine {
namespace {
// A local static is built on first use, so a class registered during static initialisation finds
// the map ready whatever the order. The transparent comparison lets find take a string_view
// without building a string.
std::map<std::string, ClassInfo*, std::less<>>& classesByName() {
    static std::map<std::string, ClassInfo*, std::less<>> classes;
    return classes;
}
} // namespace

const MethodInfo* ClassInfo::findMethod(std::string_view methodName) const {
    // Starts at the class itself, so its own method hides one of the same name in a base.
    for (const ClassInfo* c = this; c; c = c->base)
        for (const MethodInfo& m : c->methods)
            if (m.name == methodName) return &m;
    return nullptr;
}

const FieldInfo* ClassInfo::findField(std::string_view fieldName) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const FieldInfo& f : c->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

std::vector<const FieldInfo*> ClassInfo::allFields() const {
    // The recursion puts inherited fields first, from the topmost base down.
    std::vector<const FieldInfo*> result = base ? base->allFields() : std::vector<const FieldInfo*>{};
    for (const FieldInfo& f : fields) result.push_back(&f);
    return result;
}

bool ClassInfo::isA(const ClassInfo& other) const {
    // The two roots have no registered chain of their own: every component is a Component.
    if (other.type && *other.type == typeid(Component)) return true;
    if (other.type && *other.type == typeid(Behaviour)) return isBehaviour;
    // Compares addresses, not names, so both sides must refer to the same ClassInfo object.
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

const ClassInfo* ClassRegistry::find(std::string_view name) {
    auto& classes = classesByName();
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

// A second class added under the same name replaces the first.
void ClassRegistry::add(ClassInfo& info) { classesByName()[info.name] = &info; }

std::vector<const ClassInfo*> ClassRegistry::all() {
    std::vector<const ClassInfo*> result;
    // The map is sorted, so the classes come out in name order, not in order of registration.
    for (auto& [name, info] : classesByName()) result.push_back(info);
    return result;
}

} // namespace engine
