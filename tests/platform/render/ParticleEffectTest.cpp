/*
 * Asks a ParticleEffect for its puffs at chosen ages and checks how many there are, where they lie
 * and when they end. Each test sets the fields first and then calls puffsAt, which fills the
 * vector it is given.
 */
#include "platform/render/ParticleEffect.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

float farthest(const std::vector<ParticleEffect::Puff>& puffs) {
    float most = 0.f;
    for (const auto& puff : puffs)
        most = std::max(most, glm::length(puff.offset));
    return most;
}

TEST(ParticleEffectTest, ABurstSpreadsToItsRadiusFadesAndEnds) {
    ParticleEffect effect;
    effect.kind = "explosion";
    effect.count = 20;
    effect.radius = 4.f;
    effect.duration = 1.f;
    std::vector<ParticleEffect::Puff> early, late, over;
    effect.puffsAt(0.1f, early);
    effect.puffsAt(0.9f, late);
    effect.puffsAt(1.f, over);
    // These must stop the test on failure, since the last check reads element 0 of both.
    ASSERT_EQ(early.size(), 20u);
    ASSERT_EQ(late.size(), 20u);
    EXPECT_TRUE(over.empty());
    EXPECT_LT(farthest(early), farthest(late));
    EXPECT_LE(farthest(late), 4.f);
    EXPECT_GT(early[0].color.a, late[0].color.a);
}

TEST(ParticleEffectTest, BubblesRiseWithinTheirHeightForAsLongAsTheyAreOn) {
    ParticleEffect effect;
    effect.kind = "bubbles";
    effect.count = 8;
    effect.radius = 2.f;
    effect.duration = 1.5f;
    // An age of 100 is far past the duration of 1.5: bubbles do not end with it, unlike the burst
    // above.
    for (float age : {0.f, 0.7f, 100.f}) {
        SCOPED_TRACE(age);
        std::vector<ParticleEffect::Puff> puffs;
        effect.puffsAt(age, puffs);
        ASSERT_EQ(puffs.size(), 8u);
        for (const auto& puff : puffs) {
            EXPECT_GE(puff.offset.y, 0.f);
            EXPECT_LT(puff.offset.y, 2.f);
        }
    }
}

TEST(ParticleEffectTest, UnknownKindsAndEmptySettingsShowNothing) {
    const struct {
        const char* kind;
        int count;
        float duration;
    } cases[] = {{"smoke", 10, 1.f}, {"explosion", 0, 1.f}, {"bubbles", 10, 0.f}, {"explosion", -5, 1.f}};
    for (const auto& c : cases) {
        ParticleEffect effect;
        effect.kind = c.kind;
        effect.count = c.count;
        effect.duration = c.duration;
        std::vector<ParticleEffect::Puff> puffs;
        // An age of 0.2 lies within the 1 second durations, so in those rows the kind or the count
        // empties the result, not the age.
        effect.puffsAt(0.2f, puffs);
        EXPECT_TRUE(puffs.empty()) << c.kind;
    }
}

} // namespace
