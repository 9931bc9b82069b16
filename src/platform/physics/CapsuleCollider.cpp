/*
 * Builds the Bullet capsule for a collider's radius, height and direction under its object's
 * scale, and registers those fields by name.
 */
#include "platform/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <algorithm>

namespace engine {

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    const int axis = std::clamp(direction, 0, 2);
    // The radius follows the larger of the two axes across the capsule, the length its own axis.
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::abs(radius) * across;
    const float length = std::abs(height) * s[axis];
    // Bullet wants the length between the cap centres, without the caps. Radius 0.5 and height 2
    // at scale 1 give 2 - 2 * 0.5 = 1; height 0.8 gives 0, which leaves a sphere of radius 0.5.
    const float cylinder = std::max(0.f, length - 2.f * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

void CapsuleCollider::reflect(ClassBuilder<CapsuleCollider>& c) {
    c.base<Collider>();
    c.field("radius", &CapsuleCollider::radius);
    c.field("height", &CapsuleCollider::height);
    c.field("direction", &CapsuleCollider::direction);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::CapsuleCollider, "CapsuleCollider")
