/*
 * Seeds the generator through the world and draws through the static Random functions, so both
 * must reach the same state for the sequence to repeat. Float ranges may return both ends, integer
 * ranges leave out the upper one.
 */
#include "platform/core/Random.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(RandomTest, TheSameSeedGivesTheSameDrawsAndRangesHoldTheirEnds) {
    World world;
    world.random().seed(7);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(Random::range(-5.f, 5.f));
    world.random().seed(7);
    for (int i = 0; i < 100; ++i) {
        const float again = Random::range(-5.f, 5.f);
        EXPECT_EQ(again, first[static_cast<size_t>(i)]);
        EXPECT_GE(again, -5.f);
        EXPECT_LE(again, 5.f);
    }
    for (int i = 0; i < 1000; ++i) {
        const int n = Random::range(2, 5);
        EXPECT_GE(n, 2);
        EXPECT_LT(n, 5);
    }
    // Empty or reversed ranges give back their first argument.
    EXPECT_EQ(Random::range(3, 3), 3);
    EXPECT_EQ(Random::range(4.f, 1.f), 4.f);
    EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.f);
}

} // namespace
