#pragma once

#include "platform/core/Arg.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Object;
class Prefab;
class ClassInfo;

using Json = nlohmann::json;

// Resolves the references of scene data while a scene or template is built.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // "#id" -> the object with that id in the file being read.
    virtual GameObject* findObject(const std::string& reference) = 0;
    // "#id" or "#id:Type" -> the first component of `type` (or a subclass) on that object.
    virtual Component* findComponent(const std::string& reference, const ClassInfo& type) = 0;
    // "template:Name" -> a template file, or "#id" -> an object of the scene used as a template.
    virtual Prefab findPrefab(const std::string& reference) = 0;
};

// Maps the objects of a copied hierarchy to their copies; anything else maps to itself.
class RemapContext {
public:
    virtual ~RemapContext() = default;
    virtual Object* map(Object* original) const = 0;
};

// A field value that scene data gave in the wrong form. `path` is the JSON pointer below the field.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& what, std::string path = {})
        : std::runtime_error(what), path(std::move(path)) {}
    std::string path;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, ReadContext&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(const Component& from, Component& to, const RemapContext&)> copy;
};

struct MethodInfo {
    std::string name;
    ArgKind parameter = ArgKind::None;
    // Calls the method; a method that returns a Routine is started on its behaviour.
    std::function<void(Component&, const Arg&)> call;
};

// Which hooks a behaviour class overrides, so the frame loop only calls those and the visibility
// pass only looks at objects where someone listens.
enum HookBits : uint32_t {
    HookUpdate = 1u << 0,
    HookLateUpdate = 1u << 1,
    HookPhysicsStep = 1u << 2,
    HookAllFrames = HookUpdate | HookLateUpdate | HookPhysicsStep,
    HookVisibility = 1u << 3, // onVisible or onInvisible
    HookTrigger = 1u << 4,    // onTriggerEntered or onTriggerLeft
};

// Everything the engine knows of one component class: its scene name, how to make one, and the
// fields and methods that scene data, named calls, messages and the dump reach by name.
class ClassInfo {
public:
    std::string name;
    const std::type_info* type = nullptr;
    const ClassInfo* base = nullptr;
    bool isBehaviour = false;
    uint32_t hooks = 0;
    // The tag a collider's object must carry for this class's trigger hooks to act on it; empty: any.
    std::string triggerTag;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    // Searches this class, then its registered bases.
    const MethodInfo* findMethod(std::string_view methodName) const;
    const FieldInfo* findField(std::string_view fieldName) const;
    // Every field, bases first.
    std::vector<const FieldInfo*> allFields() const;
    bool isA(const ClassInfo& other) const;
};

// Classes by their scene name.
class ClassRegistry {
public:
    static const ClassInfo* find(std::string_view name);
    static void add(ClassInfo& info);
    static std::vector<const ClassInfo*> all();
};

} // namespace engine
