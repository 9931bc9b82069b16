#pragma once

#include "platform/physics/Collider.h"

#include <string>
#include <vector>

namespace engine {

// A static triangle mesh: `vertices` and `triangles` (three vertex indices each), or a built-in
// `primitive` ("plane": 10 x 10 in x and z, facing up; "box": the unit cube) when that is set.
// The object's scale is baked into the triangles. A mesh never becomes part of a moving body: under
// a RigidBody it stays a collider of its own that follows its object. After editing the arrays in
// place call markShapeChanged(); replacing them (or the primitive) is noticed by itself.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::string primitive;

    static void reflect(ClassBuilder<MeshCollider>& c);

protected:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) override;
    bool shapeFieldsChanged() const override {
        return primitive != builtPrimitive_ || vertices.size() != builtVertexCount_ ||
               triangles.size() != builtIndexCount_;
    }
    void rememberShapeFields() override {
        builtPrimitive_ = primitive;
        builtVertexCount_ = vertices.size();
        builtIndexCount_ = triangles.size();
    }
    bool canJoinBody() const override { return false; }

private:
    std::string builtPrimitive_;
    size_t builtVertexCount_ = 0;
    size_t builtIndexCount_ = 0;
};

} // namespace engine
