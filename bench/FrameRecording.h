#pragma once

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
class World;
} // namespace engine

// What the frames of a level asked of physics and navigation, recorded in one world to be asked
// again in another built the same way where nothing else runs.
namespace recording {

// What scripts had made of one object when a physics step began.
struct ObjectState {
    engine::Vec3 position{0.f};
    engine::Quat rotation{engine::identityRotation};
    std::optional<engine::Vec3> pendingPosition;
    std::optional<engine::Quat> pendingRotation;
    engine::Vec3 velocity{0.f};
    engine::Vec3 angularVelocity{0.f};
    // A dynamic body awake as the step began (scripts that set its velocity keep it awake).
    bool awake = false;
    bool operator==(const ObjectState&) const = default;
};

struct StateChange {
    uint32_t object; // in trackedObjects' order
    ObjectState state;
};

struct Query {
    enum class Kind { Ray, SphereCast, OverlapSphere, CheckSphere } kind;
    engine::Vec3 origin;
    engine::Vec3 direction;
    float radius;
    float distance;
    engine::LayerMask mask;
};

struct Destination {
    uint32_t object;
    engine::Vec3 target;
};

struct Frame {
    std::vector<std::vector<StateChange>> steps; // the objects that changed, per physics step
    std::vector<Query> queries;
    std::vector<Destination> destinations; // the agents sent somewhere new in the frame
};

// The objects physics and navigation see (those with a collider, a body or an agent), depth first in
// scene order, which two worlds built from the same scene share.
std::vector<engine::GameObject*> trackedObjects(const engine::World& world);
ObjectState stateOf(const engine::GameObject& object);

} // namespace recording
