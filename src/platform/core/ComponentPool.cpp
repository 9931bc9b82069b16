#include "platform/core/ComponentPool.h"

#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_PLAIN_HEAP 1
#endif

namespace engine {
#ifndef ENGINE_PLAIN_HEAP
namespace {

constexpr std::size_t granularity = 16;
constexpr std::size_t largestPooled = 1024;
constexpr std::size_t slotsPerSlab = 256;

// The link sits in the slot's own bytes, so a free slot costs no extra memory.
struct FreeSlot {
    FreeSlot* next;
};

// One size class: a free list over slabs that are never returned while the program runs.
struct SizeClass {
    FreeSlot* free = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> slabs;

    void* take(std::size_t slotSize) {
        if (!free) grow(slotSize);
        FreeSlot* slot = free;
        free = slot->next;
        return slot;
    }
    void give(void* memory) noexcept {
        auto* slot = static_cast<FreeSlot*>(memory);
        slot->next = free;
        free = slot;
    }
    void grow(std::size_t slotSize) {
        auto slab = std::make_unique<std::byte[]>(slotSize * slotsPerSlab);
        // Link the slots so the first one handed out is the lowest address.
        for (std::size_t i = slotsPerSlab; i-- > 0;)
            give(slab.get() + i * slotSize);
        slabs.push_back(std::move(slab));
    }
};

SizeClass& sizeClass(std::size_t index) {
    // Never destroyed: a world kept in static storage frees its components after every static
    // made since its first component is gone, and those slots must still be there.
    static auto* classes = new SizeClass[largestPooled / granularity + 1];
    return classes[index];
}

} // namespace
#endif

void* ComponentPool::allocate(std::size_t size) {
#ifdef ENGINE_PLAIN_HEAP
    return ::operator new(size);
#else
    if (size > largestPooled) return ::operator new(size);
    // 40 bytes give (40 + 15) / 16 = 3, a 48-byte slot.
    const std::size_t index = (size + granularity - 1) / granularity;
    return sizeClass(index).take(index * granularity);
#endif
}

void ComponentPool::release(void* memory, std::size_t size) noexcept {
#ifdef ENGINE_PLAIN_HEAP
    ::operator delete(memory, size);
#else
    if (size > largestPooled) {
        ::operator delete(memory, size);
        return;
    }
    sizeClass((size + granularity - 1) / granularity).give(memory);
#endif
}

} // namespace engine
