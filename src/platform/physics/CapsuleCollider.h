#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A capsule around the collider's centre. `height` is the whole length, caps included, along the
// object's x (direction 0), y (1) or z (2) axis.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    static void reflect(ClassBuilder<CapsuleCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) override;
    bool shapeFieldsChanged() const override {
        return radius != builtRadius_ || height != builtHeight_ || direction != builtDirection_;
    }
    void rememberShapeFields() override {
        builtRadius_ = radius;
        builtHeight_ = height;
        builtDirection_ = direction;
    }

private:
    float builtRadius_ = 0.5f;
    float builtHeight_ = 2.f;
    int builtDirection_ = 1;
};

} // namespace engine
