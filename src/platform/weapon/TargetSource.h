#pragma once

namespace engine {

class GameObject;

// Something that picks what a gun should aim at (a lock-on). A weapon whose aimSource points at a
// component with this interface shoots at that component's current target while the target is
// active in the scene, and straight ahead otherwise.
class TargetSource {
public:
    virtual ~TargetSource() = default;
    virtual GameObject* currentTarget() const = 0;
};

} // namespace engine
