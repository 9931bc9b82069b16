/*
 * Pins the numeric results of the damping, angle, wrapping, stepping and rotation helpers. The
 * damping tests run a loop in which the returned value and the velocity, updated through a
 * reference, become the input of the next call, so both must be carried along unchanged. The other
 * tests compare single calls with values worked out by hand. One damping test leaves out the time
 * step and so depends on a world that has been ticked first.
 */
#include "platform/core/MathBlocks.h"

#include "platform/core/World.h"
#include "support/VectorExpect.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::expectNear;

namespace {

constexpr float tight = 1e-4f;

TEST(MathBlocksTest, SmoothDampSettlesOnTheTargetWithoutPassingIt) {
    // Small steps, steps longer than the smoothing time, from above and from below.
    struct Case {
        float from, to, smoothTime, step;
    };
    const Case cases[] = {{0.f, 10.f, 0.3f, 1.f / 60.f},
                          {0.f, 10.f, 0.1f, 0.5f},
                          {5.f, -3.f, 0.2f, 1.f / 30.f},
                          {2.5f, 1.167f, 0.2f, 1.f / 30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " dt " << c.step);
        float value = c.from, velocity = 0.f;
        // The sign lets one pair of inequalities serve rising and falling cases: for 5 to -3 it is
        // -1, so a step from 5 down to 4 counts as +1, progress.
        const float direction = c.to > c.from ? 1.f : -1.f;
        // At the shortest steps, 1/60 s, 600 rounds are 10 s, over thirty times the 0.3 s
        // smoothing time, enough to come within 1e-3.
        for (int i = 0; i < 600; ++i) {
            const float next = smoothDamp(value, c.to, velocity, c.smoothTime, unlimitedSpeed, c.step);
            EXPECT_GE((next - value) * direction, 0.f) << "turned back at step " << i;
            EXPECT_LE((next - c.to) * direction, 0.f) << "passed the target at step " << i;
            value = next;
        }
        EXPECT_NEAR(value, c.to, 1e-3f);
    }

    // One step of the spring, by hand: omega 10, x 1/3, v = (v - omega * t) * e.
    float velocity = 0.f;
    // omega is 2 / smoothTime = 10 and x is omega * dt = 1/3. With no starting velocity, t = 10 *
    // -10 / 30 = -3.333 and e is about 0.7167, so the value goes from 0 to 10 - 13.333 * 0.7167 =
    // 0.445 and the velocity becomes 33.33 * 0.7167 = 23.9.
    const float omega = 10.f, x = omega / 30.f;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float t = omega * -10.f / 30.f;
    EXPECT_NEAR(smoothDamp(0.f, 10.f, velocity, 0.2f, unlimitedSpeed, 1.f / 30.f), 10.f + (-10.f + t) * e,
                1e-5f);
    EXPECT_NEAR(velocity, (0.f - omega * t) * e, 1e-4f);
}

TEST(MathBlocksTest, SmoothDampKeepsToTheSpeedLimit) {
    float value = 0.f, velocity = 0.f, fastest = 0.f;
    Vec3 point(0.f), pointVelocity(0.f);
    float fastestPoint = 0.f;
    const float dt = 1.f / 60.f;
    // 2000 steps are 33.3 s. At 4 units per second the 100 units take at least 25 s, which leaves
    // time to settle at the end.
    for (int i = 0; i < 2000; ++i) {
        const float next = smoothDamp(value, 100.f, velocity, 0.5f, 4.f, dt);
        fastest = std::max(fastest, (next - value) / dt);
        value = next;
        // (60, 0, 80) is 100 long, the same way as the scalar goes. The length of the step is
        // measured, so a limit applied to each axis separately would exceed 4 here.
        const Vec3 nextPoint = smoothDamp(point, Vec3(60.f, 0.f, 80.f), pointVelocity, 0.5f, 4.f, dt);
        fastestPoint = std::max(fastestPoint, glm::length(nextPoint - point) / dt);
        point = nextPoint;
    }
    EXPECT_LE(fastest, 4.f);
    EXPECT_GT(fastest, 3.f); // the limit binds, it does not stall
    EXPECT_LE(fastestPoint, 4.f);
    EXPECT_NEAR(value, 100.f, 1e-2f);
    expectNear(point, {60.f, 0.f, 80.f}, 1e-2f);
}

TEST(MathBlocksTest, VectorSmoothDampStopsAtTheTargetAndTakesTheWorldsFrameTime) {
    World world;
    // The calls below pass neither speed limit nor step, so this tick supplies the 0.1 s, twice
    // the smoothing time of 0.05 s.
    world.tick(0.1f);
    Vec3 velocity(0.f);
    Vec3 value(0.f);
    for (int i = 0; i < 200; ++i) {
        value = smoothDamp(value, Vec3(1.f, 2.f, -2.f), velocity, 0.05f); // dt 0.1 s: long steps
        // The target is 3 from the origin, where the motion starts, so a greater length means it
        // was passed.
        EXPECT_LE(glm::length(value), 3.f + 1e-5f);
    }
    expectNear(value, {1.f, 2.f, -2.f}, tight);
    expectNear(velocity, Vec3(0.f), tight);
}

TEST(MathBlocksTest, SmoothDampAngleGoesTheShortWayRound) {
    float velocity = 0.f, angle = 350.f;
    for (int i = 0; i < 300; ++i) {
        const float next = smoothDampAngle(angle, 10.f, velocity, 0.1f, unlimitedSpeed, 1.f / 60.f);
        // From 350 the short way to 10 is +20. The result is not wrapped at 360, so the angle
        // climbs to 370 and the comparison with the previous one holds throughout.
        EXPECT_GE(next, angle);
        angle = next;
    }
    EXPECT_NEAR(angle, 370.f, 1e-3f);
}

TEST(MathBlocksTest, AngleHelpers) {
    struct Delta {
        float from, to, expected;
    };
    // Differences fold into a half turn either way: 540 loses one turn and gives 180, -190 gains
    // one and gives 170. An exact half turn comes out as +180.
    for (const Delta& c : {Delta{10, 30, 20}, Delta{350, 10, 20}, Delta{10, 350, -20}, Delta{0, 180, 180},
                           Delta{0, 540, 180}, Delta{-720, 90, 90}, Delta{0, -190, 170}})
        EXPECT_NEAR(deltaAngle(c.from, c.to), c.expected, 1e-4f) << c.from << " -> " << c.to;

    // Brought in by one turn only, then clamped.
    struct Clamp {
        float angle, min, max, expected;
    };
    // -370 gains 360 and becomes -10, inside the limits, while 725 loses just one turn and stays
    // at 365. -360 itself is left as it is; the turn applies beyond ±360.
    for (const Clamp& c : {Clamp{30, -40, 60, 30}, Clamp{100, -40, 60, 60}, Clamp{-50, -40, 60, -40},
                           Clamp{-370, -40, 60, -10}, Clamp{370, -40, 60, 10}, Clamp{-360, -400, 400, -360},
                           Clamp{725, 0, 1000, 365}, Clamp{-800, -1000, 1000, -440}})
        EXPECT_FLOAT_EQ(clampAngle(c.angle, c.min, c.max), c.expected) << c.angle;

    EXPECT_FLOAT_EQ(lerpAngle(350.f, 10.f, 0.5f), 360.f);
    // The factor is held to 1, so 2 yields the end angle and not 180.
    EXPECT_FLOAT_EQ(lerpAngle(0.f, 90.f, 2.f), 90.f);
}

TEST(MathBlocksTest, RepeatAndPingPong) {
    struct Case {
        float t, length, repeated, bounced;
    };
    // repeat wraps by whole lengths and pingPong folds back every second length: 2.5 with length 2
    // repeats to 0.5 but bounces to 2 - 0.5 = 1.5. Negative times continue the same pattern, so
    // -0.5 repeats to 1.5.
    const Case cases[] = {{0, 2, 0, 0},           {1, 2, 1, 1},
                          {2, 2, 0, 2},           {3, 2, 1, 1},
                          {4, 2, 0, 0},           {5, 2, 1, 1},
                          {2.5f, 2, 0.5f, 1.5f},  {-1, 2, 1, 1},
                          {-0.5f, 2, 1.5f, 0.5f}, {12.25f, 5, 2.25f, 2.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " length " << c.length);
        EXPECT_NEAR(repeat(c.t, c.length), c.repeated, 1e-5f);
        EXPECT_NEAR(pingPong(c.t, c.length), c.bounced, 1e-5f);
    }
    // The sway: pingpong(time * speed, angle) - angle / 2 stays within ±angle / 2.
    for (float t = 0.f; t < 10.f; t += 0.37f)
        EXPECT_LE(std::abs(pingPong(t * 2.f, 5.f) - 2.5f), 2.5f);
}

TEST(MathBlocksTest, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(moveTowards(0.f, 10.f, 3.f), 3.f);
    EXPECT_FLOAT_EQ(moveTowards(0.f, -10.f, 3.f), -3.f);
    EXPECT_FLOAT_EQ(moveTowards(9.f, 10.f, 3.f), 10.f);
    // The distance is 5, so a step of 2.5 covers half the way along the line; the step of 6 below
    // exceeds it and lands on the target.
    expectNear(moveTowards(Vec3(0.f), Vec3(3.f, 4.f, 0.f), 2.5f), {1.5f, 2.f, 0.f}, tight);
    expectNear(moveTowards(Vec3(0.f), Vec3(3.f, 4.f, 0.f), 6.f), {3.f, 4.f, 0.f}, tight);
}

TEST(MathBlocksTest, RotationFromAnglesRollsThenPitchesThenYaws) {
    expectNear(rotationFromAngles(0.f, 90.f, 0.f) * axes::forward, axes::right, tight);
    expectNear(rotationFromAngles(30.f, 0.f, 0.f) * axes::forward, {0.f, -0.5f, std::sqrt(3.f) / 2.f}, tight);
    // Pitch before yaw: the right axis ends up along -z, not along +y.
    expectNear(rotationFromAngles(90.f, 90.f, 0.f) * axes::right, {0.f, 0.f, -1.f}, tight);
    // Roll before pitch: the roll turns the up axis about the original forward.
    expectNear(rotationFromAngles(0.f, 0.f, 90.f) * axes::up, {-1.f, 0.f, 0.f}, tight);
    const Vec3 angles{12.f, -40.f, 7.f};
    const Quat q = rotationFromAngles(angles);
    // q and -q are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(q, quatFromEuler(angles))), 1.f, 1e-6f);
}

} // namespace
