#pragma once

#include "platform/core/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

// Each component of `actual` within `tolerance` of `expected`.
inline void expectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace testing_support
