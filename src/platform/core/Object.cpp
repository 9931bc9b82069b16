#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used, so index 0 is never valid
    std::vector<uint32_t> freeSlots;
    uint32_t live = 0;
};

Table& table() {
    static Table instance;
    return instance;
}

} // namespace

Object::Object() : id_(ObjectTable::add(this)) {}

Object::~Object() { ObjectTable::remove(id_); }

Object* ObjectTable::find(ObjectId id) {
    Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

uint32_t ObjectTable::liveCount() { return table().live; }

ObjectId ObjectTable::add(Object* object) {
    Table& t = table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = object;
    ++t.live;
    return ObjectId{index, t.slots[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    Table& t = table();
    Slot& slot = t.slots[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1; // skip the "none" generation on wrap-around
    t.freeSlots.push_back(id.index);
    --t.live;
}

} // namespace engine
