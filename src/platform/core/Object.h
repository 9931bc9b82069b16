#pragma once

#include <cstdint>
#include <vector>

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
    // Inline: every handle's get() comes here, many times a frame.
    static Object* find(ObjectId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static uint32_t liveCount() { return live_; }

private:
    friend class Object;
    static ObjectId add(Object* object);
    static void remove(ObjectId id);

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Constant-initialised (no order of static construction to mind). Slot 0 is never handed out,
    // so index 0 is never valid.
    inline static std::vector<Slot> slots_;
    inline static std::vector<uint32_t> freeSlots_;
    inline static uint32_t live_ = 0;
};

} // namespace engine
