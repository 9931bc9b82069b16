/*
 * Builds a Bullet sphere from the radius field and the object's scale, and exposes that field to
 * reflection.
 */
#include "platform/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>

namespace engine {

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    // A radius of -0.5 at scale (1, -3, 2) gives 0.5 * 3 = 1.5.
    return std::make_unique<btSphereShape>(std::abs(radius) * std::max({s.x, s.y, s.z}));
}

void SphereCollider::reflect(ClassBuilder<SphereCollider>& c) {
    c.base<Collider>();
    c.field("radius", &SphereCollider::radius);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::SphereCollider, "SphereCollider")
