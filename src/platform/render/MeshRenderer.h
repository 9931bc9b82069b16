#pragma once

#include "platform/core/Color.h"
#include "platform/core/Reflect.h"
#include "platform/render/Bounds.h"
#include "platform/render/PrimitiveMesh.h"

#include <cstdint>
#include <string>

namespace engine {

// Draws a model on its object in a material colour: the glTF file named by `model` (under
// assets/models/) when there is one, else the built-in `mesh`. A model is drawn in its object's space
// and sized to the box of its `mesh`, so that colliders and visibility, which use that box, match
// what is drawn; a model that cannot be loaded is drawn as its `mesh`. The colour multiplies the
// model's own colours. `emissive` draws it at full colour without light (beams, shots, flames).
// `enabled` hides it without switching the object off; a hidden renderer is never visible to a camera.
class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    std::string model;
    Color color;
    bool emissive = false;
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
