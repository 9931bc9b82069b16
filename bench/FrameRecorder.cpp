/*
 * Turns a running world into a list of frames holding object states per physics step, physics
 * queries and agents' new destinations. start takes a baseline of the tracked objects and hooks
 * the query listener. After that, beginFrame has to come before the world's tick and endFrame
 * after it, since everything is written to the newest frame. The three per-object lists share one
 * index, which is also the object number stored in the recording.
 */
#include "FrameRecorder.h"

#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"

FrameRecorder::~FrameRecorder() {
    stop();
}

// The vector is kept by pointer, so it must outlive the recording. Nothing is stored until the
// first beginFrame, and later changes are measured against the states taken here.
void FrameRecorder::start(std::vector<recording::Frame>& frames) {
    frames_ = &frames;
    objects_.clear();
    last_.clear();
    destinations_.clear();
    for (engine::GameObject* object : recording::trackedObjects(world())) {
        objects_.emplace_back(object);
        last_.push_back(recording::stateOf(*object));
        const auto* agent = object->getComponent<engine::NavMeshAgent>();
        // An object without an agent still gets an entry, which keeps the lists aligned.
        destinations_.push_back(agent ? agent->destination() : engine::Vec3(0.f));
    }
    engine::Physics::setQueryListener(this);
}

void FrameRecorder::beginFrame() {
    if (frames_) frames_->emplace_back();
}

void FrameRecorder::endFrame() {
    if (!frames_ || frames_->empty()) return;
    for (size_t i = 0; i < objects_.size(); ++i) {
        const engine::GameObject* object = objects_[i].get();
        const auto* agent = object ? object->getComponent<engine::NavMeshAgent>() : nullptr;
        // Sending an agent to the same point again leaves no entry.
        if (!agent || agent->destination() == destinations_[i]) continue;
        destinations_[i] = agent->destination();
        frames_->back().destinations.push_back({static_cast<uint32_t>(i), destinations_[i]});
    }
}

void FrameRecorder::stop() {
    // A recorder that is not recording leaves the listener alone, as another one may have set it.
    if (frames_) engine::Physics::setQueryListener(nullptr);
    frames_ = nullptr;
}

void FrameRecorder::onPhysicsStep() {
    if (!frames_ || frames_->empty()) return;
    // The step is added even if nothing changed: two quiet steps leave two empty lists, so the
    // number of steps is kept.
    std::vector<recording::StateChange>& changes = frames_->back().steps.emplace_back();
    for (size_t i = 0; i < objects_.size(); ++i) {
        const engine::GameObject* object = objects_[i].get();
        if (!object) continue;
        const recording::ObjectState state = recording::stateOf(*object);
        // A move asked for the step is made again each step it is asked, and a body kept awake is
        // kept awake each step.
        if (state == last_[i] && !state.pendingPosition && !state.pendingRotation && !state.awake) continue;
        last_[i] = state;
        changes.push_back({static_cast<uint32_t>(i), state});
    }
}

void FrameRecorder::query(const recording::Query& query) {
    if (frames_ && !frames_->empty()) frames_->back().queries.push_back(query);
}

void FrameRecorder::raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
                            engine::LayerMask mask) {
    query({recording::Query::Kind::Ray, origin, direction, 0.f, maxDistance, mask});
}

void FrameRecorder::sphereCast(const engine::Vec3& origin, float radius, const engine::Vec3& direction,
                               float maxDistance, engine::LayerMask mask) {
    query({recording::Query::Kind::SphereCast, origin, direction, radius, maxDistance, mask});
}

void FrameRecorder::overlapSphere(const engine::Vec3& center, float radius, engine::LayerMask mask) {
    query({recording::Query::Kind::OverlapSphere, center, engine::Vec3(0.f), radius, 0.f, mask});
}

void FrameRecorder::checkSphere(const engine::Vec3& center, float radius, engine::LayerMask mask) {
    query({recording::Query::Kind::CheckSphere, center, engine::Vec3(0.f), radius, 0.f, mask});
}

ENGINE_REGISTER(FrameRecorder)
