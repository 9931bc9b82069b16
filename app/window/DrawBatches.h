#pragma once

#include <cstddef>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace app {

// What one drawn object hands to the shader: its model matrix, the matrix for its normals (the w of
// the first column says whether it is lit), its colour and its flash (mixed in by the flash's alpha).
struct Instance {
    glm::mat4 model{1.f};
    glm::vec4 normal[3]{};
    glm::vec4 color{1.f};
    glm::vec4 flash{0.f};
};

// A frame's objects grouped for drawing: every opaque object of one mesh in one draw (near to far),
// then the see-through ones from the farthest to the nearest (flat surfaces such as the water first,
// since everything else is above or below them), consecutive objects of one mesh again in one draw.
class DrawBatches {
public:
    struct Batch {
        int mesh = 0;
        size_t first = 0; // into instances()
        size_t count = 0;
        bool translucent = false;
    };

    void clear();
    void add(int mesh, const Instance& instance, bool translucent, bool surface, const glm::vec3& eye);
    // Orders the instances into batches; instances() and batches() are valid after it.
    void finish();

    const std::vector<Instance>& instances() const { return ordered_; }
    const std::vector<Batch>& batches() const { return batches_; }

private:
    struct Pending {
        int mesh;
        bool translucent;
        bool surface;
        float distance;
        size_t index;
    };
    std::vector<Instance> added_;
    std::vector<Pending> pending_;
    std::vector<Instance> ordered_;
    std::vector<Batch> batches_;
};

} // namespace app
