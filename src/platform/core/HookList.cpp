/*
 * Each behaviour stores its own index for this list, so adding, removing and membership tests need
 * no search, and any code that moves or drops an entry must update that index too.
 */
#include "platform/core/HookList.h"

#include "platform/core/Behaviour.h"

namespace engine {

void HookList::add(Behaviour& behaviour) {
    int& index = behaviour.hookIndex_[slot_];
    if (index >= 0) return;
    index = static_cast<int>(items_.size());
    items_.push_back(&behaviour);
}

void HookList::remove(Behaviour& behaviour) {
    int& index = behaviour.hookIndex_[slot_];
    if (index < 0) return;
    // Erasing instead would shift later entries and make their stored indices wrong.
    items_[static_cast<size_t>(index)] = nullptr;
    index = -1;
    ++holes_;
}

bool HookList::contains(const Behaviour& behaviour) const {
    return behaviour.hookIndex_[slot_] >= 0;
}

bool HookList::holdsAt(const Behaviour& behaviour, size_t index) const {
    return behaviour.hookIndex_[slot_] == static_cast<int>(index);
}

void HookList::compact() {
    if (holes_ == 0) return;
    size_t kept = 0;
    for (Behaviour* item : items_) {
        if (!item) continue;
        item->hookIndex_[slot_] = static_cast<int>(kept);
        // Writing never overtakes reading: [A, null, B] puts B at 1, then the size becomes 2.
        items_[kept++] = item;
    }
    items_.resize(kept);
    holes_ = 0;
}

std::vector<Behaviour*> HookList::takeAll() {
    std::vector<Behaviour*> taken;
    taken.reserve(items_.size() - holes_);
    for (Behaviour* item : items_) {
        if (!item) continue;
        // Without this reset, a later add() would return early.
        item->hookIndex_[slot_] = -1;
        taken.push_back(item);
    }
    items_.clear();
    holes_ = 0;
    return taken;
}

} // namespace engine
