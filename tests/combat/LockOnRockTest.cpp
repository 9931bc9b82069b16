// The lock-on ray of the shipped hero rocks up and down from the third level on, so that it sweeps a
// band of heights; on the first two levels it stays level.
#include "combat/testing.h"
#include "level/SlowMotion.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace testing_support;

namespace {

// The largest pitch, in degrees either way, the lock-on object takes over `seconds` of `level`.
float largestPitch(int level, float seconds) {
    World world;
    world.settings().setInt("CurrLevel", level);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    if (auto* slowMotion = world.findObjectOfType<SlowMotion>()) slowMotion->enableSloMo = false;
    world.tick(1.f / 30.f);
    auto* lockOn = world.findObjectOfType<combat::testing>();
    if (!lockOn) throw std::runtime_error("no lock-on in the level scene");
    float largest = 0.f;
    for (int i = 0; i < static_cast<int>(seconds * 30.f); ++i) {
        world.tick(1.f / 30.f);
        const float pitch = std::remainder(lockOn->transform().eulerAngles().x, 360.f);
        largest = std::max(largest, std::abs(pitch));
    }
    return largest;
}

TEST(LockOnRockTest, RocksFromTheThirdLevelOnAndStaysLevelBefore) {
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        const float pitch = largestPitch(level, 1.f);
        if (level >= 2)
            EXPECT_GT(pitch, 10.f) << "it rocks by 20 degrees each way";
        else
            EXPECT_LT(pitch, 1.f);
    }
}

} // namespace
