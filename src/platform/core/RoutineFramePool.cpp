#include "platform/core/RoutineFramePool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A spare frame stays poisoned: a routine touched after its end is still reported.
#define FRAME_POISON(frame, size) ASAN_POISON_MEMORY_REGION(frame, size)
#define FRAME_UNPOISON(frame, size) ASAN_UNPOISON_MEMORY_REGION(frame, size)
#else
#define FRAME_POISON(frame, size) ((void)(frame), (void)(size))
#define FRAME_UNPOISON(frame, size) ((void)(frame), (void)(size))
#endif

namespace engine {
namespace {

constexpr size_t classStep = 64;
constexpr size_t classCount = 16; // up to 1 KiB

struct SpareFrame {
    SpareFrame* next;
};

size_t classOf(size_t size) {
    return size == 0 ? 0 : (size - 1) / classStep;
}
size_t classBytes(size_t sizeClass) {
    return (sizeClass + 1) * classStep;
}

struct FreeLists {
    std::array<SpareFrame*, classCount> heads{};
    size_t spare = 0;
    ~FreeLists();
};

// Set once this thread's lists are gone (a world that outlives them, at exit, frees straight to the
// heap). A plain flag: it has no destructor of its own to run first.
thread_local bool listsGone = false;
thread_local FreeLists lists;

FreeLists::~FreeLists() {
    for (size_t c = 0; c < classCount; ++c)
        while (SpareFrame* frame = heads[c]) {
            FRAME_UNPOISON(frame, classBytes(c));
            heads[c] = frame->next;
            ::operator delete(frame, classBytes(c));
        }
    spare = 0;
    listsGone = true;
}

} // namespace

void* RoutineFramePool::allocate(size_t size) {
    const size_t sizeClass = classOf(size);
    if (sizeClass >= classCount) return ::operator new(size);
    if (listsGone) return ::operator new(classBytes(sizeClass));
    if (SpareFrame* frame = lists.heads[sizeClass]) {
        FRAME_UNPOISON(frame, classBytes(sizeClass));
        lists.heads[sizeClass] = frame->next;
        --lists.spare;
        return frame;
    }
    return ::operator new(classBytes(sizeClass));
}

void RoutineFramePool::release(void* frame, size_t size) noexcept {
    const size_t sizeClass = classOf(size);
    if (sizeClass >= classCount) {
        ::operator delete(frame, size);
        return;
    }
    if (listsGone) {
        ::operator delete(frame, classBytes(sizeClass));
        return;
    }
    auto* spare = static_cast<SpareFrame*>(frame);
    spare->next = lists.heads[sizeClass];
    lists.heads[sizeClass] = spare;
    ++lists.spare;
    FRAME_POISON(frame, classBytes(sizeClass));
}

size_t RoutineFramePool::spareFrames() {
    return listsGone ? 0 : lists.spare;
}

} // namespace engine
