/*
 * Keeps one process-wide table of layer names and collision masks, and passes physics queries on
 * to the current world. Layer edits change only the table; a change to the matrix also raises a
 * revision number that others can compare with the one they last saw. Each query first tells the
 * installed listener, if there is one, and then asks the PhysicsWorld of the current World, so the
 * listener also hears of queries that hit nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsQueryListener.h"
#include "platform/physics/PhysicsWorld.h"

#include <array>
#include <stdexcept>

namespace engine {
namespace {

struct LayerSettings {
    std::array<std::string, Physics::layerCount> names;
    std::array<uint32_t, Physics::layerCount> masks{};
    // The constructor's reset raises this to 2 before anyone reads it, so a reader that starts
    // from 0 finds a change.
    uint64_t revision = 1;

    LayerSettings() { reset(); }
    void reset() {
        names = {};
        names[0] = "Default";
        names[2] = "IgnoreRays";
        names[8] = "Player";
        names[9] = "Enemy";
        names[10] = "Water";
        names[11] = "Building";
        masks.fill(~0u);
        // Counts on instead of returning to 1, or a reader holding an old number could miss the
        // reset.
        ++revision;
    }
};

LayerSettings& settings() {
    static LayerSettings layers;
    return layers;
}

// Guards both the array index and the shifts by layer, which are undefined for 32 and above.
void checkLayer(int layer) {
    if (layer < 0 || layer >= Physics::layerCount)
        throw std::out_of_range("layer " + std::to_string(layer) + " is not 0 to 31");
}

PhysicsWorld& physics() {
    return World::current().system<PhysicsWorld>();
}

} // namespace

std::string Physics::layerName(int layer) {
    if (layer < 0 || layer >= layerCount) return {};
    return settings().names[layer];
}

int Physics::layerFromName(std::string_view name) {
    // Unnamed layers hold an empty string, so without this an empty name would find layer 1. Where
    // two layers share a name, the lower one is found.
    if (name.empty()) return -1;
    const auto& names = settings().names;
    for (int i = 0; i < layerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

void Physics::setLayerName(int layer, std::string name) {
    checkLayer(layer);
    settings().names[layer] = std::move(name);
}

bool Physics::layersCollide(int a, int b) {
    checkLayer(a);
    checkLayer(b);
    return (settings().masks[a] >> b) & 1u;
}

void Physics::setLayerCollision(int a, int b, bool collide) {
    checkLayer(a);
    checkLayer(b);
    auto& masks = settings().masks;
    // An edit that changes nothing leaves the revision alone, so nobody filters again for it. Both
    // rows are written below to keep the matrix symmetric, which lets layersCollide read just one:
    // parting 8 and 9 clears bit 9 in row 8 and bit 8 in row 9.
    if (layersCollide(a, b) == collide) return;
    if (collide) {
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    } else {
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    }
    ++settings().revision;
}

uint32_t Physics::collisionMask(int layer) {
    // Answers an empty mask for a layer out of range, where layersCollide throws.
    if (layer < 0 || layer >= layerCount) return 0;
    return settings().masks[layer];
}

void Physics::resetLayers() {
    settings().reset();
}

LayerMask Physics::defaultRaycastLayers() {
    // Goes by number, so renaming layer 2 does not change the mask, 0xFFFFFFFB.
    return ~LayerMask::only(2);
}

uint64_t Physics::layerRevision() {
    return settings().revision;
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      RaycastHit* hit) {
    if (listener_) listener_->raycast(origin, direction, maxDistance, mask);
    return physics().raycast(origin, direction, maxDistance, mask, hit);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask) {
    if (listener_) listener_->raycast(origin, direction, maxDistance, mask);
    return physics().raycast(origin, direction, maxDistance, mask, &hit);
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask) {
    if (listener_) listener_->sphereCast(origin, radius, direction, maxDistance, mask);
    return physics().sphereCast(origin, radius, direction, maxDistance, mask, &hit);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, LayerMask mask) {
    if (listener_) listener_->overlapSphere(center, radius, mask);
    return physics().overlapSphere(center, radius, mask);
}

bool Physics::checkSphere(const Vec3& center, float radius, LayerMask mask) {
    if (listener_) listener_->checkSphere(center, radius, mask);
    return physics().checkSphere(center, radius, mask);
}

void Physics::syncTransforms() {
    physics().syncTransforms();
}

} // namespace engine
