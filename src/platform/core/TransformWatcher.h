#pragma once

namespace engine {

class Transform;

// Told when a watched transform's world pose stops being the one last read from it: it or a parent
// moved, turned, scaled or changed parents. It hears once per change between two reads, so a system
// that reads the pose of what it was told about sees every later change too.
class TransformWatcher {
public:
    virtual void transformMoved(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

} // namespace engine
