#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <random>

namespace engine {

// The simulation's one source of randomness: a generator per world, seeded once per run, so that a
// run with the same seed and the same input replays to the same state. Game code draws through the
// static accessors, which reach the current world's generator.
class Random {
public:
    explicit Random(uint64_t seed = defaultSeed) : engine_(seed), seed_(seed) {}

    void seed(uint64_t seed) {
        engine_.seed(seed);
        seed_ = seed;
    }
    uint64_t currentSeed() const { return seed_; }
    std::mt19937_64& engine() { return engine_; }

    // [min, max] for floats (both ends may come up, as level designers expect of a "range").
    float uniform(float min, float max);
    // [min, maxExclusive) for integers; min when the range is empty.
    int uniformInt(int min, int maxExclusive);

    // --- the current world's generator ---
    static float range(float min, float max);
    static int range(int min, int maxExclusive);
    static float value(); // [0, 1]
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();

    static constexpr uint64_t defaultSeed = 20261223;

private:
    std::mt19937_64 engine_;
    uint64_t seed_;
};

} // namespace engine
