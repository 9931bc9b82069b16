#include "DrawBatches.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <tuple>

namespace app {

void DrawBatches::clear() {
    added_.clear();
    pending_.clear();
    ordered_.clear();
    batches_.clear();
}

void DrawBatches::add(int mesh, const Instance& instance, bool translucent, bool surface,
                      const glm::vec3& eye) {
    // The fourth column of a model matrix is its translation, the object's position.
    const float distance = glm::distance(glm::vec3(instance.model[3]), eye);
    pending_.push_back({mesh, translucent, surface, distance, added_.size()});
    added_.push_back(instance);
}

void DrawBatches::finish() {
    // Opaque first, by mesh, near to far within a mesh so that what stands in front hides the rest
    // before it is shaded; then see-through surfaces, then the other see-through objects far to near.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        if (a.translucent != b.translucent) return !a.translucent;
        if (!a.translucent) return a.mesh != b.mesh ? a.mesh < b.mesh : a.distance < b.distance;
        if (a.surface != b.surface) return a.surface;
        return a.distance > b.distance;
    });
    ordered_.reserve(pending_.size());
    for (const Pending& p : pending_) {
        if (batches_.empty() || batches_.back().mesh != p.mesh ||
            batches_.back().translucent != p.translucent)
            batches_.push_back({p.mesh, ordered_.size(), 0, p.translucent});
        ++batches_.back().count;
        ordered_.push_back(added_[p.index]);
    }
}

} // namespace app
