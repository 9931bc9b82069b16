/*
 * Feeds a recording back into a live world, one frame at a time. start() must come first: it keeps
 * a pointer to the recording and lists the tracked objects. beginFrame() then selects a frame and
 * rewinds the step counter, onPhysicsStep() consumes one entry of that frame's steps per call, and
 * askQueries() reads the same frame without changing it. Recorded object numbers are positions in
 * the tracked list, and numbers beyond its end are skipped.
 */
#include "FrameReplayer.h"

#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

#include <benchmark/benchmark.h>

namespace {

// The replayer has to be listed here because start() walks the whole world, its own object
// included, and would otherwise disable it.
bool keepsRunning(const engine::Behaviour& behaviour) {
    return dynamic_cast<const engine::Collider*>(&behaviour) ||
           dynamic_cast<const engine::RigidBody*>(&behaviour) ||
           dynamic_cast<const engine::NavMeshAgent*>(&behaviour) ||
           dynamic_cast<const FrameReplayer*>(&behaviour);
}

void switchOff(engine::GameObject& object) {
    for (const auto& component : object.components())
        if (auto* behaviour = dynamic_cast<engine::Behaviour*>(component.get());
            behaviour && !keepsRunning(*behaviour)) {
            behaviour->setEnabled(false);
            behaviour->stopAllRoutines();
            behaviour->cancelInvoke();
        }
    for (const auto& child : object.children())
        switchOff(*child);
}

} // namespace

void FrameReplayer::start(const std::vector<recording::Frame>& frames) {
    // Only the address is kept, and frame_ later points inside the vector, so the caller must keep
    // it alive and unmodified during replay.
    frames_ = &frames;
    for (const auto& root : world().roots())
        switchOff(*root);
    // This order must match that of the recorded world, or states land on the wrong objects.
    objects_ = recording::trackedObjects(world());
}

void FrameReplayer::beginFrame(size_t index) {
    if (!frames_ || frames_->empty()) return;
    // With 3600 frames, index 3600 plays frame 0 again.
    frame_ = &(*frames_)[index % frames_->size()];
    step_ = 0;
    for (const recording::Destination& d : frame_->destinations)
        if (d.object < objects_.size())
            if (auto* agent = objects_[d.object]->getComponent<engine::NavMeshAgent>())
                agent->setDestination(d.target);
}

void FrameReplayer::askQueries() const {
    if (!frame_) return;
    using engine::Physics;
    engine::RaycastHit hit;
    for (const recording::Query& q : frame_->queries) {
        switch (q.kind) {
        case recording::Query::Kind::Ray:
            // The results are not used, so DoNotOptimize keeps the compiler from dropping the work
            // being timed.
            benchmark::DoNotOptimize(Physics::raycast(q.origin, q.direction, hit, q.distance, q.mask));
            break;
        case recording::Query::Kind::SphereCast:
            benchmark::DoNotOptimize(
                Physics::sphereCast(q.origin, q.radius, q.direction, hit, q.distance, q.mask));
            break;
        case recording::Query::Kind::OverlapSphere:
            benchmark::DoNotOptimize(Physics::overlapSphere(q.origin, q.radius, q.mask));
            break;
        case recording::Query::Kind::CheckSphere:
            benchmark::DoNotOptimize(Physics::checkSphere(q.origin, q.radius, q.mask));
            break;
        }
    }
}

void FrameReplayer::onPhysicsStep() {
    // If the replay runs more steps in a frame than were recorded, the extra ones apply nothing.
    if (!frame_ || step_ >= frame_->steps.size()) return;
    for (const recording::StateChange& change : frame_->steps[step_])
        if (change.object < objects_.size()) apply(*objects_[change.object], change.state);
    ++step_;
}

void FrameReplayer::apply(engine::GameObject& object, const recording::ObjectState& state) const {
    engine::Transform& t = object.transform();
    if (t.position() != state.position) t.setPosition(state.position);
    if (t.rotation() != state.rotation) t.setRotation(state.rotation);
    auto* body = object.getComponent<engine::RigidBody>();
    if (!body) return;
    if (state.pendingPosition) body->movePosition(*state.pendingPosition);
    if (state.pendingRotation) body->moveRotation(*state.pendingRotation);
    // Kinematic bodies take the pending moves above, but no velocities or waking.
    if (body->isKinematic) return;
    if (body->velocity() != state.velocity) body->setVelocity(state.velocity);
    if (body->angularVelocity() != state.angularVelocity) body->setAngularVelocity(state.angularVelocity);
    // Awake in the frame however it got so (a velocity set again, a push): awake here too.
    if (state.awake) body->wakeUp();
}

ENGINE_REGISTER(FrameReplayer)
