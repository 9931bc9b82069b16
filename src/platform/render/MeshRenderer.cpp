/*
 * Computes a renderer's world-space box from its mesh's local box and registers the fields that
 * describe it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {

Bounds MeshRenderer::worldBounds() const {
    const Bounds local = bounds();
    const Transform& t = transform();
    // Scale is applied in the object's own axes, before the turn. A negative scale moves the
    // centre to the other side, while the extents are made positive.
    const Vec3 scale = t.lossyScale();
    const glm::mat3 turn = glm::mat3_cast(t.rotation());
    // The turned box's reach along each world axis is the absolute rotation applied to its extents.
    glm::mat3 reach;
    for (int column = 0; column < 3; ++column)
        reach[column] = glm::abs(turn[column]);
    // With extents of 0.5 turned 45 degrees about y, the reach along x is 0.707 x 0.5 + 0.707 x
    // 0.5, about 0.707.
    return {t.position() + turn * (scale * local.centre), reach * glm::abs(scale * local.extents)};
}

void MeshRenderer::reflect(ClassBuilder<MeshRenderer>& c) {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("model", &MeshRenderer::model);
    c.field("color", &MeshRenderer::color);
    c.field("emissive", &MeshRenderer::emissive);
    c.field("enabled", &MeshRenderer::enabled);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::MeshRenderer, "MeshRenderer")
