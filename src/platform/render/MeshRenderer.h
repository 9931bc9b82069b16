#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"
#include "platform/render/Bounds.h"
#include "platform/render/PrimitiveMesh.h"

#include <cstdint>

namespace engine {

// Draws one of the built-in models on its object in a material colour. `enabled` hides it without
// switching the object off; a hidden renderer is never visible to a camera.
class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Color color;
    bool enabled = true;

    Color materialColor() const { return color; }
    void setMaterialColor(const Color& value) { color = value; }

    // The model's box in its object's space, and around it in the world (position, rotation and scale).
    Bounds bounds() const { return localBoundsOf(mesh); }
    Bounds worldBounds() const;
    // Whether the main camera saw it in the last frame's visibility pass.
    bool isVisible() const { return visible_; }

    static void reflect(ClassBuilder<MeshRenderer>& c);

private:
    friend class VisibilitySystem;
    bool visible_ = false;
    // The visibility passes that last tested it and last found it in view.
    uint64_t testedPass_ = 0;
    uint64_t inViewPass_ = 0;
};

} // namespace engine
