#pragma once

#include "platform/core/Math.h"

#include <string_view>

namespace engine {

class GameObject;
class TransformWatcher;

enum class Space { Self, World };

// Position, rotation and scale of a scene object relative to its parent. The hierarchy itself
// (parent and children) is kept by the GameObject. The world values are kept too and made again
// only after this transform or one above it changed, so a read costs no walk up the parents.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& local) {
        localPosition_ = local;
        markMoved(positionPart);
    }

    Quat rotation() const;
    void setRotation(const Quat& world);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& local) {
        localRotation_ = glm::normalize(local);
        markMoved(rotationPart);
    }

    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& worldDegrees);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);

    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& scale) {
        localScale_ = scale;
        markMoved(scalePart);
    }
    Vec3 lossyScale() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    // Moves by `offset`, in the object's own axes (Self) or the world's.
    void translate(const Vec3& offset, Space space = Space::Self);
    // Turns by Euler angles in degrees, about the object's own axes (Self) or the world's.
    void rotate(const Vec3& degrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    // Turns the forward axis towards a world point.
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = axes::up);
    void lookAt(const Transform& target, const Vec3& worldUp = axes::up);

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const;
    Vec3 inverseTransformDirection(const Vec3& world) const;

    // Hierarchy shortcuts that forward to the owning object.
    Transform* parent() const;
    size_t childCount() const;
    Transform& child(size_t index) const;
    // A descendant by a slash-separated path of names ("Panel/Bar/Fill"), or nullptr.
    Transform* find(std::string_view path) const;

    // The one system told when the world pose changes (the physics world, for its colliders), or null.
    void setWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
    TransformWatcher* watcher() const { return watcher_; }
    // The world pose of this transform and all below it is to be made again (it changed parents).
    void markMoved() { markMoved(allParts); }

private:
    // Which of the kept world values a change of this transform's own values leaves out of date.
    enum Parts : unsigned char { positionPart = 1, rotationPart = 2, scalePart = 4, allParts = 7 };
    void markMoved(unsigned char parts);
    void refresh() const;

    GameObject& owner_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{identityRotation};
    Vec3 localScale_{1.f};
    TransformWatcher* watcher_ = nullptr;
    // The world pose as of the last read. While it is stale, so is everything below.
    mutable bool stale_ = true;
    // What of the world pose is to be made again while stale_: a world value whose inputs did not
    // change comes out the same, so it is kept.
    mutable unsigned char staleParts_ = allParts;
    mutable Vec3 worldPosition_{0.f};
    mutable Quat worldRotation_{identityRotation};
    mutable Vec3 worldScale_{1.f};
};

} // namespace engine
