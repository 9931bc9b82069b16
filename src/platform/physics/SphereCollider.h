#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A sphere around the collider's centre; the largest axis of the object's scale scales the radius.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void reflect(ClassBuilder<SphereCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) override;
    bool shapeFieldsChanged() const override { return radius != builtRadius_; }
    void rememberShapeFields() override { builtRadius_ = radius; }

private:
    float builtRadius_ = 0.5f;
};

} // namespace engine
