/*
 * Keeps a local pose and a lazily derived world pose. Setters store local values and mark the
 * world pose stale for the whole subtree; the next read runs refresh(), which brings the parents
 * up to date first. World setters convert through the parent's pose into local values, so the
 * local ones remain the source.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/TransformWatcher.h"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

size_t Transform::childCount() const {
    return owner_.childCount();
}

Transform& Transform::child(size_t index) const {
    return owner_.child(index).transform();
}

Transform* Transform::find(std::string_view path) const {
    GameObject* found = owner_.findChild(path);
    return found ? &found->transform() : nullptr;
}

// Stops at a transform that is already stale, so many moves between two reads walk the subtree
// once and tell the watcher once. The parts still have to be merged: a move followed by a turn
// must redo both.
void Transform::markMoved(unsigned char parts) {
    // Stale already means everything below is stale and its watchers were told.
    if (stale_) {
        staleParts_ |= parts;
        return;
    }
    stale_ = true;
    staleParts_ = parts;
    if (watcher_) watcher_->transformMoved(*this);
    // Below, every world value depends on this one's whole pose.
    for (const auto& child : owner_.children())
        child->transform().markMoved(allParts);
}

void Transform::refresh() const {
    if (!stale_) return;
    const Transform* p = parent();
    if (!p) {
        if (staleParts_ & positionPart) worldPosition_ = localPosition_;
        if (staleParts_ & rotationPart) worldRotation_ = localRotation_;
        if (staleParts_ & scalePart) worldScale_ = localScale_;
    } else {
        // Climbs only as far as the first ancestor that is up to date.
        p->refresh();
        // With a parent at (10,0,0), unrotated and scaled by 2, local (1,0,0) gives world
        // (12,0,0).
        if (staleParts_ & positionPart)
            worldPosition_ = p->worldPosition_ + p->worldRotation_ * (p->worldScale_ * localPosition_);
        // Normalised so that rounding does not build up along a deep chain.
        if (staleParts_ & rotationPart) worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
        if (staleParts_ & scalePart) worldScale_ = p->worldScale_ * localScale_;
    }
    stale_ = false;
    staleParts_ = 0;
}

Vec3 Transform::position() const {
    refresh();
    return worldPosition_;
}

// Under a parent with zero scale on an axis, the local value on that axis becomes 0.
void Transform::setPosition(const Vec3& world) {
    const Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
    markMoved(positionPart);
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

// World is parent times local, so local is the parent's inverse times world.
void Transform::setRotation(const Quat& world) {
    const Transform* p = parent();
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    markMoved(rotationPart);
}

Vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void Transform::setEulerAngles(const Vec3& worldDegrees) {
    setRotation(quatFromEuler(worldDegrees));
}
Vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}
void Transform::setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
    markMoved(rotationPart);
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

Vec3 Transform::forward() const {
    return rotation() * axes::forward;
}
Vec3 Transform::right() const {
    return rotation() * axes::right;
}
Vec3 Transform::up() const {
    return rotation() * axes::up;
}

// In Self space the offset is turned but not scaled: (1,0,0) moves an object of scale 3 by one
// world unit.
void Transform::translate(const Vec3& offset, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(const Vec3& degrees, Space space) {
    const Quat turn = quatFromEuler(degrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    // An axis shorter than about 1e-6 has no usable direction to normalise, so the rotation stays
    // as it is.
    if (glm::dot(axis, axis) < 1e-12f) return;
    const Quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 direction = worldPoint - position();
    // A point at the object's own position gives no direction to face.
    if (glm::dot(direction, direction) < 1e-12f) return;
    setRotation(lookRotation(direction, worldUp));
}

void Transform::lookAt(const Transform& target, const Vec3& worldUp) {
    lookAt(target.position(), worldUp);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return position() + rotation() * (lossyScale() * local);
}

// Undoes transformPoint() in reverse order: position, rotation, then scale. With position
// (10,0,0), no rotation and scale 2, world (12,0,0) gives (1,0,0). An axis scaled to zero yields 0
// instead of dividing by it.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 scale = lossyScale();
    const Vec3 unrotated = glm::inverse(rotation()) * (world - position());
    auto safeDivide = [](float v, float s) { return s == 0.f ? 0.f : v / s; };
    return {safeDivide(unrotated.x, scale.x), safeDivide(unrotated.y, scale.y),
            safeDivide(unrotated.z, scale.z)};
}

// Ignores position and scale, so the length is kept.
Vec3 Transform::transformDirection(const Vec3& local) const {
    return rotation() * local;
}
Vec3 Transform::inverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
}

} // namespace engine
