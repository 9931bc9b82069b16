#pragma once

#include <memory>
#include <string>

namespace engine {

class GameObject;
class World;

// What a prefab copies from when it is not an object of the scene: a template, which the layers that
// read files define. The core copies through this and knows nothing of files or their format.
class PrefabSource {
public:
    virtual ~PrefabSource() = default;
    // The name a prefab of this source describes itself by ("template:" and this).
    virtual const std::string& sourceName() const = 0;
    // A staged hierarchy (no hooks run yet) that the caller places and wakes; throws when the source
    // cannot be built.
    virtual std::unique_ptr<GameObject> build(World& world) const = 0;
};

} // namespace engine
