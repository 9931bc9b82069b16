#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/TypeName.h"

namespace engine {

// Thrown when code uses a reference that is none (never set, or its object was destroyed).
// The engine catches it at every hook and logs one error line.
class MissingReferenceError : public std::runtime_error {
public:
    explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

// A weak handle to a scene object or component. It never owns; once the target is destroyed it
// reads as none. Dereferencing a none handle throws MissingReferenceError.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->objectId() : ObjectId{}) {}
    Ref(T& target) : id_(static_cast<const Object&>(target).objectId()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr when none.
    T* get() const { return static_cast<T*>(ObjectTable::find(id_)); }
    // The target; throws MissingReferenceError when none.
    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    T& require() const {
        T* target = get();
        if (!target) throw MissingReferenceError("missing reference to a " + typeNameOf<T>());
        return *target;
    }

    explicit operator bool() const { return get() != nullptr; }
    bool isNone() const { return get() == nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.isNone(); }

private:
    ObjectId id_;
};

// A handle of a derived type, or none if the target is not one.
template <class To, class From>
Ref<To> refCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

} // namespace engine
