#include "app/window/DrawBatches.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

// The order the window draws a frame in: every opaque object of a mesh in one batch, then the
// see-through ones with flat surfaces (the water) first and the rest far to near.

using app::DrawBatches;
using app::Instance;

namespace {

Instance at(float z) {
    Instance instance;
    instance.model = glm::translate(glm::mat4(1.f), {0.f, 0.f, z});
    return instance;
}

TEST(DrawBatchesTest, OpaqueByMeshThenSurfacesThenSeeThroughFarToNear) {
    DrawBatches batches;
    const glm::vec3 eye(0.f);
    batches.add(2, at(5), false, false, eye);
    batches.add(1, at(50), true, false, eye); // far glass
    batches.add(0, at(1), false, false, eye);
    batches.add(1, at(3), true, false, eye); // near glass
    batches.add(4, at(2), true, true, eye);  // the water, near but drawn first of the see-through
    batches.add(2, at(9), false, false, eye);
    batches.add(3, at(20), true, false, eye); // a puff between the two panes
    batches.finish();

    struct Expected {
        int mesh;
        size_t count;
        bool translucent;
    };
    const Expected expected[] = {{0, 1, false}, {2, 2, false}, {4, 1, true},
                                 {1, 1, true},  {3, 1, true},  {1, 1, true}};
    ASSERT_EQ(batches.batches().size(), std::size(expected));
    size_t first = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const DrawBatches::Batch& batch = batches.batches()[i];
        EXPECT_EQ(batch.mesh, expected[i].mesh);
        EXPECT_EQ(batch.count, expected[i].count);
        EXPECT_EQ(batch.translucent, expected[i].translucent);
        EXPECT_EQ(batch.first, first);
        first += batch.count;
    }
    // The instances follow the batches: the water, then the far pane, the puff and the near pane.
    const float order[] = {2.f, 50.f, 20.f, 3.f};
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_FLOAT_EQ(batches.instances()[3 + i].model[3].z, order[i]);

    batches.clear();
    batches.finish();
    EXPECT_TRUE(batches.batches().empty());
    EXPECT_TRUE(batches.instances().empty());
}

// Opaque objects of one mesh come near to far, whatever order the scene holds them in, so that the
// nearest hide the others before these are shaded.
TEST(DrawBatchesTest, OpaqueObjectsOfAMeshComeNearToFar) {
    DrawBatches batches;
    const glm::vec3 eye(0.f, 0.f, 10.f);
    for (float z : {30.f, 12.f, -40.f, 8.f, 0.f})
        batches.add(0, at(z), false, false, eye);
    batches.add(1, at(11), false, false, eye);
    batches.finish();

    ASSERT_EQ(batches.batches().size(), 2u);
    EXPECT_EQ(batches.batches()[0].count, 5u);
    const float order[] = {12.f, 8.f, 0.f, 30.f, -40.f, 11.f}; // distances 2, 2, 10, 20, 50; then mesh 1
    ASSERT_EQ(batches.instances().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_FLOAT_EQ(batches.instances()[i].model[3].z, order[i]) << i;
}

} // namespace
