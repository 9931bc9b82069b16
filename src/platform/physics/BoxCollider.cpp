#include "platform/physics/BoxCollider.h"

#include "platform/physics/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <algorithm>

namespace engine {

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) {
    const Vec3 half = glm::abs(size * scale) * 0.5f;
    auto box = std::make_unique<btBoxShape>(toBullet(half));
    // Bullet keeps the margin inside the box; a thin box needs a thinner margin to keep its size.
    const float smallest = std::min({half.x, half.y, half.z});
    box->setMargin(std::min(0.04f, 0.25f * smallest));
    return box;
}

void BoxCollider::reflect(ClassBuilder<BoxCollider>& c) {
    c.base<Collider>();
    c.field("size", &BoxCollider::size);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::BoxCollider, "BoxCollider")
