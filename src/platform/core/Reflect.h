#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/TypeName.h"

#include <string>
#include <type_traits>

namespace engine {

// The one ClassInfo of component class T. Made on first use with T's factory and hook set; the
// class's registration (ENGINE_REGISTER) fills in its scene name, fields and methods.
template <class T> ClassInfo& classInfoOf() {
    static ClassInfo info = [] {
        ClassInfo made;
        made.name = typeNameOf<T>();
        made.type = &typeid(T);
        made.isBehaviour = std::is_base_of_v<Behaviour, T>;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            // A hook counts as overridden when its member pointer is not Behaviour's own.
            using Hook = void (Behaviour::*)();
            if (!std::is_same_v<decltype(&T::onUpdate), Hook>) made.hooks |= HookUpdate;
            if (!std::is_same_v<decltype(&T::onLateUpdate), Hook>) made.hooks |= HookLateUpdate;
            if (!std::is_same_v<decltype(&T::onPhysicsStep), Hook>) made.hooks |= HookPhysicsStep;
            if (!std::is_same_v<decltype(&T::onVisible), Hook> ||
                !std::is_same_v<decltype(&T::onInvisible), Hook>)
                made.hooks |= HookVisibility;
            using TriggerHook = void (Behaviour::*)(Collider&);
            if (!std::is_same_v<decltype(&T::onTriggerEntered), TriggerHook> ||
                !std::is_same_v<decltype(&T::onTriggerLeft), TriggerHook>)
                made.hooks |= HookTrigger;
        }
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            made.create = [] { return std::unique_ptr<Component>(new T()); };
        return made;
    }();
    return info;
}

namespace detail {
template <class A> using Plain = std::remove_cvref_t<A>;

// The match is exact once const and references are stripped: `const std::string&` gives String,
// while double is refused at compile time. The assert depends on A, so it fires only when this
// branch is instantiated.
template <class A> constexpr ArgKind argKindOf() {
    using P = Plain<A>;
    if constexpr (std::is_same_v<P, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<P, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<P, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<P, std::string>)
        return ArgKind::String;
    else
        static_assert(sizeof(A) == 0, "named methods take no argument or one int, float, bool or string");
}
} // namespace detail

// Registers the fields and methods of class T by their scene names.
template <class T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Fields and methods of the registered base class B are reachable through T too.
    template <class B> ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        // There is one base pointer, so a second call replaces the first.
        info_.base = &classInfoOf<B>();
        return *this;
    }

    template <class M, class C> ClassBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Json& j, ReadContext& ctx) {
            FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return FieldCodec<M>::write(static_cast<const T&>(c).*member);
        };
        // Assigns first and remaps afterwards, so that remap changes the copy and leaves the
        // source as it was.
        f.copy = [member](const Component& from, Component& to, const RemapContext& ctx) {
            M& target = static_cast<T&>(to).*member;
            target = static_cast<const T&>(from).*member;
            FieldCodec<M>::remap(target, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class C, class... A> ClassBuilder& method(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "named methods take at most one argument");
        MethodInfo m;
        m.name = name;
        if constexpr (sizeof...(A) == 1) m.parameter = detail::argKindOf<A...>();
        // The name is captured by value because the closure outlives this call.
        m.call = [fn, name](Component& c, const Arg& arg) {
            T& self = static_cast<T&>(c);
            // Calling a coroutine method only creates its suspended frame, which would be
            // destroyed unrun if it were not started here. Any other return value is dropped.
            if constexpr (std::is_same_v<R, Routine>) {
                if constexpr (sizeof...(A) == 0)
                    self.startRoutine((self.*fn)(), name);
                else
                    self.startRoutine((self.*fn)(argAs<detail::Plain<A>>(arg)...), name);
            } else {
                if constexpr (sizeof...(A) == 0)
                    (self.*fn)();
                else
                    (self.*fn)(argAs<detail::Plain<A>>(arg)...);
            }
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // The class's trigger hooks do nothing with a collider whose object lacks `tag`: the physics
    // world need not test the overlaps that only they could hear.
    ClassBuilder& triggersOnlyFromTag(std::string tag) {
        info_.triggerTag = std::move(tag);
        return *this;
    }

private:
    ClassInfo& info_;
};

// Run once per class, since a second run would append whatever reflect adds again. The result
// exists only to initialize the macro's variable.
template <class T> bool registerClass(const char* name) {
    ClassInfo& info = classInfoOf<T>();
    info.name = name;
    ClassBuilder<T> builder(info);
    T::reflect(builder);
    ClassRegistry::add(info);
    return true;
}

} // namespace engine

// Registers class T (which has `static void reflect(engine::ClassBuilder<T>&)`) under its own name.
#define ENGINE_REGISTER(T) ENGINE_REGISTER_AS(T, #T)
#define ENGINE_REGISTER_AS(T, NAME) ENGINE_REGISTER_NAMED(T, NAME, ENGINE_CONCAT(registered_at_, __LINE__))
#define ENGINE_CONCAT(A, B) ENGINE_CONCAT_EXPANDED(A, B)
#define ENGINE_CONCAT_EXPANDED(A, B) A##B
#define ENGINE_REGISTER_NAMED(T, NAME, VARIABLE)                                                             \
    namespace {                                                                                              \
    [[maybe_unused]] const bool VARIABLE = ::engine::registerClass<T>(NAME);                                 \
    }
