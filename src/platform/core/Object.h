#pragma once

#include <cstdint>

namespace engine {

// An object's identity: a slot in the object table and the generation of that slot. A slot that
// is reused gets a new generation, so an old id never finds the new occupant. Generation 0 is none.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool isNone() const { return generation == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Base of everything a handle can point at (scene objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const { return id_; }

private:
    ObjectId id_;
};

// The process-wide table from ids to live objects.
class ObjectTable {
public:
    static Object* find(ObjectId id);
    static uint32_t liveCount();

private:
    friend class Object;
    static ObjectId add(Object* object);
    static void remove(ObjectId id);
};

} // namespace engine
