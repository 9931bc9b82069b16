/*
 * Turns raw 64-bit generator output into floats, integers and points, with the static functions
 * drawing from the current world's generator. Each draw advances that generator, so adding or
 * removing one changes all the values that follow.
 */
#include "platform/core/Random.h"

#include "platform/core/World.h"

namespace engine {

float Random::uniform(float min, float max) {
    // An empty or reversed range returns min without using up a draw; the negated test also
    // catches NaN.
    if (!(max > min)) return min;
    // 53 random bits scaled to [0, 1]; the distributions of <random> differ between standard
    // libraries, and a replay must not.
    const double unit = static_cast<double>(engine_() >> 11) / static_cast<double>((uint64_t{1} << 53) - 1);
    return static_cast<float>(min + (max - min) * unit);
}

int Random::uniformInt(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widening first avoids int overflow: from -2000000000 to 2000000000 the span is 4000000000.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(engine_() % span));
}

float Random::range(float min, float max) {
    return World::current().random().uniform(min, max);
}
int Random::range(int min, int maxExclusive) {
    return World::current().random().uniformInt(min, maxExclusive);
}
float Random::value() {
    return World::current().random().uniform(0.f, 1.f);
}

Vec3 Random::insideUnitSphere() {
    Random& r = World::current().random();
    for (;;) {
        const Vec3 p(r.uniform(-1.f, 1.f), r.uniform(-1.f, 1.f), r.uniform(-1.f, 1.f));
        // Points in the cube but outside the sphere are drawn again, which keeps the spread even;
        // the number of draws per call therefore varies.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    Random& r = World::current().random();
    for (;;) {
        const Vec2 p(r.uniform(-1.f, 1.f), r.uniform(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

} // namespace engine
