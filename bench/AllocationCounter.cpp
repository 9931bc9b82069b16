/*
 * Counts the requests made through the global operator new and, while recording is on, tallies
 * them by call stack. The new operators go through two shared helpers that raise the counter, note
 * the stack and then take memory from the C heap; the delete operators hand it back with free.
 * Stacks gather in a fixed table until printing sorts it, writes out the busiest ones with
 * demangled names and empties it.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <new>
#include <string>
#include <vector>

// In a file of its own: where the compiler sees both the replaced operators and their callers it
// warns that memory from new goes to free.

namespace {
std::atomic<uint64_t> allocations{0};

// The sites live in fixed storage: noting one must not allocate.
constexpr int siteDepth = 14;
constexpr int siteCapacity = 4096;
struct Site {
    void* frames[siteDepth];
    int depth;
    uint64_t count;
};
Site sites[siteCapacity];
int siteCount = 0;
bool recording = false;
// An operator new call made on this thread while a site is being noted is counted but not noted,
// which stops the recorder from re-entering itself.
thread_local bool inRecorder = false;

void noteSite() {
    if (!recording || inRecorder) return;
    inRecorder = true;
    void* frames[siteDepth + 3];
    // A full capture of 17 frames leaves 14, while one of 3 or fewer leaves a depth of 0.
    const int depth = std::max(0, backtrace(frames, siteDepth + 3) - 3); // drop the recorder's frames
    void* const* own = frames + 3;
    auto same = [&](const Site& site) {
        // Comparing depths first keeps memcmp within the frames both stacks filled in.
        return site.depth == depth && std::memcmp(site.frames, own, sizeof(void*) * depth) == 0;
    };
    Site* found = std::find_if(sites, sites + siteCount, same);
    if (found != sites + siteCount) {
        // Once the table is full, stacks already in it still gain counts and new ones are dropped.
        ++found->count;
    } else if (siteCount < siteCapacity) {
        Site& site = sites[siteCount++];
        std::memcpy(site.frames, own, sizeof(void*) * depth);
        site.depth = depth;
        site.count = 1;
    }
    inRecorder = false;
}

void* allocate(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    noteSite();
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // takes one byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    noteSite();
    const size_t align = static_cast<size_t>(alignment);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64
    // = 128.
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}

// "binary(_ZN6engine5World4tickEf+0x1c) [0x...]" -> "engine::World::tick(float)+0x1c".
std::string readableFrame(const char* symbol) {
    std::string text = symbol;
    const size_t open = text.find('(');
    const size_t plus = text.find('+', open);
    // A frame without a symbol name, such as "binary(+0x1c)", is returned as it came.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    // Names that don't demangle, such as a plain C function's, are kept raw.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name + text.substr(plus, text.find(')', plus) - plus);
}
} // namespace

uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void recordAllocationSites(bool on) {
    recording = on;
}

void printAllocationSites(std::ostream& out, size_t top) {
    const bool was = recording;
    // The strings built below allocate, and noting them would change the table while it is being
    // sorted and read.
    recording = false;
    std::sort(sites, sites + siteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
    for (int i = 0; i < siteCount && static_cast<size_t>(i) < top; ++i) {
        out << "  " << sites[i].count << " allocations from:\n";
        char** symbols = backtrace_symbols(sites[i].frames, sites[i].depth);
        for (int f = 0; symbols && f < sites[i].depth; ++f) {
            const std::string frame = readableFrame(symbols[f]);
            out << "    " << frame << "\n";
            if (frame.find("World::tick") != std::string::npos)
                break; // the frame loop: what is above is the same
        }
        // backtrace_symbols returns one block holding the strings too, so a single free releases
        // everything.
        std::free(symbols);
    }
    siteCount = 0;
    recording = was;
}

// The standard library's default nothrow forms call these operators, so they are counted too.
void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept {
    std::free(memory);
}
