/*
 * Gives each object an id for its lifetime by registering it on construction and releasing its
 * slot on destruction. The base destructor runs last, so the id still resolves while derived
 * destructors run.
 */
#include "platform/core/Object.h"

namespace engine {

Object::Object() : id_(ObjectTable::add(this)) {}

Object::~Object() {
    ObjectTable::remove(id_);
}

ObjectId ObjectTable::add(Object* object) {
    if (slots_.empty()) slots_.push_back(Slot{}); // the unused slot 0
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    ++live_;
    // A reused slot already carries the generation raised by remove(): once id {5, 1} is released,
    // the next occupant of slot 5 gets {5, 2}.
    return ObjectId{index, slots_[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1; // skip the "none" generation on wrap-around
    freeSlots_.push_back(id.index);
    --live_;
}

} // namespace engine
