/*
 * Picks out the objects that physics and navigation deal with and takes a snapshot of each one's
 * pose, pending moves and, for a dynamic body, its motion.
 */
#include "FrameRecording.h"

#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace recording {
namespace {

void gather(engine::GameObject& object, std::vector<engine::GameObject*>& into) {
    if (object.getComponent<engine::Collider>() || object.getComponent<engine::RigidBody>() ||
        object.getComponent<engine::NavMeshAgent>())
        into.push_back(&object);
    // Children are visited even when their parent was not taken, and after it, so a tracked parent
    // has a lower index than its children.
    for (const auto& child : object.children())
        gather(*child, into);
}

} // namespace

std::vector<engine::GameObject*> trackedObjects(const engine::World& world) {
    std::vector<engine::GameObject*> found;
    for (const auto& root : world.roots())
        gather(*root, found);
    return found;
}

ObjectState stateOf(const engine::GameObject& object) {
    ObjectState state;
    state.position = object.transform().position();
    state.rotation = object.transform().rotation();
    if (const auto* body = object.getComponent<engine::RigidBody>()) {
        state.pendingPosition = body->pendingPosition();
        state.pendingRotation = body->pendingRotation();
        // A kinematic body keeps zero velocities and awake false, so at rest its state compares
        // equal from step to step.
        if (!body->isKinematic) {
            state.velocity = body->velocity();
            state.angularVelocity = body->angularVelocity();
            state.awake = !body->isSleeping();
        }
    }
    return state;
}

} // namespace recording
