#include "platform/render/Bounds.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

// A box carried by a model's matrix holds every corner of the carried box, and no more room than
// the turn makes it take.

using engine::Bounds;
using engine::Vec3;

namespace {

TEST(BoundsTest, ATransformedBoxHoldsTheCarriedCornersSnugly) {
    const Bounds box{{1.f, 0.f, 0.f}, {1.f, 2.f, 0.5f}};
    const glm::mat4 moved = glm::translate(glm::mat4(1.f), {10.f, -4.f, 3.f});
    const glm::mat4 turned = glm::rotate(glm::mat4(1.f), glm::radians(90.f), {0.f, 1.f, 0.f});
    const glm::mat4 squashed = glm::scale(glm::mat4(1.f), {2.f, -0.5f, 1.f});
    const glm::mat4 leaning = glm::rotate(glm::mat4(1.f), glm::radians(30.f), {1.f, 1.f, 0.f});
    struct Case {
        const char* what;
        glm::mat4 matrix;
        Bounds expected; // unset extents (all zero): only the corners are checked
    } cases[] = {
        {"moved", moved, {{11.f, -4.f, 3.f}, {1.f, 2.f, 0.5f}}},
        {"turned a quarter about y", turned, {{0.f, 0.f, -1.f}, {0.5f, 2.f, 1.f}}},
        {"scaled, one axis mirrored", squashed, {{2.f, 0.f, 0.f}, {2.f, 1.f, 0.5f}}},
        {"leaning and moved", moved * leaning, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bounds carried = box.transformed(c.matrix);
        if (c.expected.extents != Vec3(0.f)) {
            EXPECT_NEAR(glm::distance(carried.centre, c.expected.centre), 0.f, 1e-5f);
            EXPECT_NEAR(glm::distance(carried.extents, c.expected.extents), 0.f, 1e-5f);
        }
        Vec3 low(1e9f), high(-1e9f);
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 pick((corner & 1) ? 1.f : -1.f, (corner & 2) ? 1.f : -1.f, (corner & 4) ? 1.f : -1.f);
            const Vec3 at(c.matrix * glm::vec4(box.centre + pick * box.extents, 1.f));
            const Bounds roomy{carried.centre, carried.extents + 1e-4f};
            EXPECT_TRUE(roomy.contains(at));
            low = glm::min(low, at);
            high = glm::max(high, at);
        }
        // Snug: the corners reach every face of the carried box.
        EXPECT_NEAR(glm::distance(low, carried.min()), 0.f, 1e-4f);
        EXPECT_NEAR(glm::distance(high, carried.max()), 0.f, 1e-4f);
    }
}

} // namespace
