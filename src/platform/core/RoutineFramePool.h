#pragma once

#include <cstddef>

namespace engine {

// Memory for routine coroutine frames. Routines that start themselves again every few steps would
// ask the heap for a frame each time; a released frame goes onto a free list of its size class
// (64-byte steps up to 1 KiB) and the next frame of that class reuses it. Larger frames come from the
// heap. One pool per thread, so nothing is locked; what a thread keeps spare is freed when it ends.
class RoutineFramePool {
public:
    static void* allocate(size_t size);
    static void release(void* frame, size_t size) noexcept;
    // Frames kept for reuse on this thread, of every size class.
    static size_t spareFrames();
};

} // namespace engine
