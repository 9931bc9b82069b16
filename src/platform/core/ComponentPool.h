#pragma once

#include <cstddef>

namespace engine {

// Storage for components: objects of one size come from shared slabs, so behaviours made one after
// another sit side by side in memory and the frame loop walks them without a cache miss each.
// Sanitizer builds use the plain heap, so use-after-free stays visible to the checker.
class ComponentPool {
public:
    static void* allocate(std::size_t size);
    static void release(void* memory, std::size_t size) noexcept;
};

} // namespace engine
