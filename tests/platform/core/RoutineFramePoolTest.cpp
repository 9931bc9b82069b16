/*
 * Tests a pool that keeps released blocks in size classes of 64 bytes up to 1 KiB. Callers pass
 * the size again on release, as the class is worked out from it. The spare blocks are shared by
 * the whole process, so counts are compared with a value taken at the start.
 */
#include "platform/core/RoutineFramePool.h"

#include <cstring>
#include <gtest/gtest.h>

using engine::RoutineFramePool;

namespace {

struct Reuse {
    size_t released;
    size_t asked;
    bool sameMemory;
};

class RoutineFramePoolReuse : public ::testing::TestWithParam<Reuse> {};

// Sizes in one 64-byte class share memory; a size of another class gets other memory. The released block is
// written to its last byte first: it must be the whole class.
TEST_P(RoutineFramePoolReuse, AReleasedFrameServesTheNextOfItsSizeClass) {
    const Reuse reuse = GetParam();
    void* first = RoutineFramePool::allocate(reuse.released);
    std::memset(first, 0xab, reuse.released);
    RoutineFramePool::release(first, reuse.released);
    void* second = RoutineFramePool::allocate(reuse.asked);
    std::memset(second, 0xcd, reuse.asked);
    EXPECT_EQ(second == first, reuse.sameMemory);
    RoutineFramePool::release(second, reuse.asked);
}

// 1 and 64 both fall in the class 1 to 64, 129 and 150 in 129 to 192, 961 and 1024 in the last
// one. 64 and 65 sit on either side of a border.
INSTANTIATE_TEST_SUITE_P(Sizes, RoutineFramePoolReuse,
                         ::testing::Values(Reuse{1, 64, true}, Reuse{100, 128, true}, Reuse{129, 150, true},
                                           Reuse{1024, 961, true}, Reuse{64, 65, false}),
                         [](const auto& info) {
                             return "released" + std::to_string(info.param.released) + "asked" +
                                    std::to_string(info.param.asked);
                         });

TEST(RoutineFramePool, KeepsFramesOfTheClassesOnlyAndHandsThemOutLastInFirst) {
    const size_t before = RoutineFramePool::spareFrames();
    void* a = RoutineFramePool::allocate(200);
    void* b = RoutineFramePool::allocate(200);
    void* large = RoutineFramePool::allocate(4096);
    RoutineFramePool::release(a, 200);
    RoutineFramePool::release(b, 200);
    RoutineFramePool::release(large, 4096);
    EXPECT_EQ(RoutineFramePool::spareFrames(), before + 2) << "a frame above 1 KiB goes back to the heap";
    // b was released last, so it comes out first; then a is on top.
    EXPECT_EQ(RoutineFramePool::allocate(200), b);
    EXPECT_EQ(RoutineFramePool::allocate(200), a);
    EXPECT_EQ(RoutineFramePool::spareFrames(), before);
    // Both pointers are valid again because the two calls above handed out these same blocks.
    RoutineFramePool::release(a, 200);
    RoutineFramePool::release(b, 200);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(RoutineFramePool, AFrameTouchedWhileSpareIsReportedUnderAddressSanitizer) {
    void* frame = RoutineFramePool::allocate(300);
    // volatile keeps the compiler from dropping writes whose result is not read.
    auto* bytes = static_cast<volatile char*>(frame);
    RoutineFramePool::release(frame, 300);
    // The death test does the write in a child process, so this one goes on with the frame still
    // spare.
    EXPECT_DEATH(bytes[200] = 1, "use-after-poison");
    // Handed out again, it is writable.
    EXPECT_EQ(RoutineFramePool::allocate(300), frame);
    bytes[200] = 1;
    RoutineFramePool::release(frame, 300);
}
#endif

} // namespace
