/*
 * Counts up atomically from 0, so concurrent first uses get different slots.
 */
#include "platform/core/SystemSlot.h"

#include <atomic>

namespace engine {

size_t SystemSlot::next() {
    static std::atomic<size_t> count{0};
    return count++;
}

} // namespace engine
