#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// A box of `size` (in the object's units) around the collider's centre.
class BoxCollider : public Collider {
public:
    Vec3 size{1.f};

    static void reflect(ClassBuilder<BoxCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) override;
    bool shapeFieldsChanged() const override { return size != builtSize_; }
    void rememberShapeFields() override { builtSize_ = size; }

private:
    Vec3 builtSize_{1.f};
};

} // namespace engine
