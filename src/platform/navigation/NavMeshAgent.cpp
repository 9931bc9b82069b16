/*
 * Ties a game object to one slot of the Detour crowd that the scene's NavMesh owns. Enabling
 * enlists the agent and asks for a slot near the object; a destination is then snapped to the
 * mesh, checked for a connection and handed to the crowd. Once the crowd has moved,
 * afterCrowdUpdate() copies the position back to the object, notices arrival and sets a braking
 * speed, which applyParameters() passes on. crowdIndex_ is negative while there is no slot, and
 * enlistedIn_ must be set before one can be asked for.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/DetourPoint.h"
#include "platform/navigation/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

std::string describe(const Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

} // namespace

NavMeshAgent::~NavMeshAgent() {
    if (enlistedIn_) {
        enlistedIn_->removeFromCrowd(crowdIndex_);
        enlistedIn_->dismiss(*this);
    }
}

NavMesh& NavMeshAgent::navMesh() const {
    return world().system<NavMesh>();
}

void NavMeshAgent::onEnable() {
    NavMesh& mesh = navMesh();
    mesh.enlist(*this);
    enlistedIn_ = &mesh;
    placementReported_ = false;
    // Needs enlistedIn_, set just above, or placeAt() gives up at once. A failure here is silent,
    // since setDestination() tries again.
    place(false);
}

void NavMeshAgent::onDisable() {
    leaveCrowd();
    if (enlistedIn_) enlistedIn_->dismiss(*this);
    enlistedIn_ = nullptr;
    hasPath_ = false;
    arrived_ = false;
}

bool NavMeshAgent::place(bool report) {
    return placeAt(transform().position(), report);
}

bool NavMeshAgent::placeAt(const Vec3& position, bool report) {
    if (!enlistedIn_) return false;
    crowdIndex_ = enlistedIn_->addToCrowd(*this, position);
    if (crowdIndex_ >= 0) {
        placementReported_ = false;
        // A new slot knows none of this agent's values, so they are sent even if no field has
        // changed.
        applyParameters(true);
        // Takes up the kept destination in the new slot. crowdIndex_ is valid by now, so
        // setDestination() does not call place() again and the two cannot recurse.
        if (hasPath_) setDestination(destination_);
        return true;
    }
    // Read before the index is reset to -1, because a full crowd has been reported by addToCrowd()
    // already.
    const bool full = crowdIndex_ == NavMesh::crowdFull;
    crowdIndex_ = -1;
    if (report && !full && !placementReported_) {
        placementReported_ = true;
        Log::error("NavMeshAgent on \"" + gameObject().path() + "\": not on the navigation mesh at " +
                   describe(position) + "; it stands");
    }
    return false;
}

void NavMeshAgent::rejoin(const Vec3& position) {
    // With 0 here the polygon found differs from the stored one, so setDestination() does not take
    // its early exit for an unchanged target.
    targetPolygon_ = 0; // its destination is asked again of the new crowd
    placeAt(position, false);
}

void NavMeshAgent::leaveCrowd() {
    if (enlistedIn_ && crowdIndex_ >= 0) enlistedIn_->removeFromCrowd(crowdIndex_);
    crowdIndex_ = -1;
}

void NavMeshAgent::applyParameters(bool force) {
    // A value copied into params below needs a place in this comparison too, or an edit to it
    // while the agent is walking goes unnoticed.
    if (!force && speed == appliedSpeed_ && acceleration == appliedAcceleration_ &&
        radius == appliedRadius_ && height == appliedHeight_ && isStopped == appliedStopped_ &&
        avoidance == appliedAvoidance_ && brakeSpeed_ == appliedBrake_)
        return;
    dtCrowd& crowd = *enlistedIn_->crowd();
    dtCrowdAgentParams params = crowd.getAgent(crowdIndex_)->params;
    params.radius = radius;
    params.height = height;
    params.maxAcceleration = acceleration;
    // A stopped agent keeps its path and slows down at its acceleration.
    params.maxSpeed = isStopped ? 0.f : std::min(speed, brakeSpeed_);
    // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and 15
    // units along the path for shortcuts.
    params.collisionQueryRange = radius * 12.f;
    params.pathOptimizationRange = radius * 30.f;
    if (avoidance)
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    else
        params.updateFlags &=
            static_cast<unsigned char>(~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION));
    crowd.updateAgentParameters(crowdIndex_, &params);
    appliedSpeed_ = speed;
    appliedAcceleration_ = acceleration;
    appliedRadius_ = radius;
    appliedHeight_ = height;
    appliedStopped_ = isStopped;
    appliedAvoidance_ = avoidance;
    appliedBrake_ = brakeSpeed_;
}

void NavMeshAgent::reportUnreachable(const Vec3& target, const char* why) {
    if (unreachableReported_) return;
    unreachableReported_ = true;
    // A warning, not an error: a target out of reach (the hero flying or swimming) is play, not a fault.
    Log::warning("NavMeshAgent on \"" + gameObject().path() + "\": cannot reach " + describe(target) + " (" +
                 why + "); it stands");
}

std::optional<Vec3> NavMeshAgent::meshPointNear(const Vec3& target, uint64_t& polygon) {
    NavMesh& mesh = *enlistedIn_;
    // Half extents of the search box. Radius 0.5 and height 2 give 2 units sideways and 4 up and
    // down; the lower limits keep the box usable for tiny agents.
    const float across = std::max(radius, 0.5f) * 4.f;
    const Vec3 extents(across, std::max(height, 1.f) * 2.f, across);
    // A patrol asks for the same point every frame; the mesh does not change under it.
    if (mesh.ensureBuilt() && nearest_.build == mesh.builds() && nearest_.target == target &&
        nearest_.extents == extents) {
        polygon = nearest_.polygon;
        return nearest_.point;
    }
    auto point = mesh.nearestPoint(target, extents, &polygon);
    // A miss is not remembered, so a target with no mesh near it is searched for again on the next
    // call.
    if (point) nearest_ = {mesh.builds(), target, extents, *point, polygon};
    return point;
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    if (crowdIndex_ < 0 && !place(false)) return false;
    NavMesh& mesh = *enlistedIn_;
    uint64_t polygon = 0;
    auto point = meshPointNear(target, polygon);
    if (!point) {
        reportUnreachable(target, "no navigation mesh near it");
        resetPath();
        return false;
    }
    const dtCrowdAgent* self = mesh.crowd()->getAgent(crowdIndex_);
    // Comparing connected pieces is cheaper than a path search and rejects a target on a separate
    // island before the crowd is asked.
    if (!mesh.connected(self->corridor.getFirstPoly(), polygon)) {
        reportUnreachable(target, "no path leads there");
        resetPath();
        return false;
    }
    // Stored after both checks, so a rejected target does not replace the last accepted
    // destination, although its path is dropped.
    destination_ = target;
    // The same target again (callers chase every frame) keeps the path being followed.
    if (hasPath_ && polygon == targetPolygon_ && glm::distance(*point, requestedPoint_) < 0.05f) return true;
    // The search runs over later crowd updates; true from this method means the request was made,
    // not that a path exists yet.
    mesh.crowd()->requestMoveTarget(crowdIndex_, polygon, &point->x);
    targetPolygon_ = polygon;
    requestedPoint_ = *point;
    hasPath_ = true;
    arrived_ = false;
    brakeSpeed_ = speed;
    return true;
}

void NavMeshAgent::resetPath() {
    if (crowdIndex_ >= 0) enlistedIn_->crowd()->resetMoveTarget(crowdIndex_);
    hasPath_ = false;
    arrived_ = false;
    targetPolygon_ = 0;
}

bool NavMeshAgent::pathPending() const {
    if (crowdIndex_ < 0 || !hasPath_) return false;
    const dtCrowdAgent* agent = enlistedIn_->crowd()->getAgent(crowdIndex_);
    return agent->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Adds up the legs through the corners the crowd currently sees. From (0,0,0) with corners (3,0,0)
// and (3,0,4) and a target at (3,0,10) it gives 3 + 4 + 6 = 13.
float NavMeshAgent::remainingDistance() const {
    if (crowdIndex_ < 0 || !hasPath_) return 0.f;
    const dtCrowdAgent* agent = enlistedIn_->crowd()->getAgent(crowdIndex_);
    Vec3 from = fromDetour(agent->npos);
    if (arrived_ || agent->ncorners == 0) return glm::distance(from, requestedPoint_);
    float total = 0.f;
    for (int i = 0; i < agent->ncorners; ++i) {
        const Vec3 corner = fromDetour(&agent->cornerVerts[3 * i]);
        total += glm::distance(from, corner);
        from = corner;
    }
    // Beyond the corners the crowd looks ahead to, the rest is measured straight.
    return total + glm::distance(from, requestedPoint_);
}

Vec3 NavMeshAgent::velocity() const {
    if (crowdIndex_ < 0) return Vec3(0.f);
    return fromDetour(enlistedIn_->crowd()->getAgent(crowdIndex_)->vel);
}

void NavMeshAgent::warp(const Vec3& position) {
    leaveCrowd();
    // Cleared before place(), which would otherwise resume the old destination from the new spot.
    hasPath_ = false;
    arrived_ = false;
    // Must come before place(), which reads the object's position. If no slot is found the object
    // stays here; otherwise it is moved onto the mesh below.
    transform().setPosition(position);
    placementReported_ = false;
    if (enlistedIn_ && place(true)) {
        const dtCrowdAgent* agent = enlistedIn_->crowd()->getAgent(crowdIndex_);
        transform().setPosition(fromDetour(agent->npos));
    }
}

void NavMeshAgent::turnTowards(const Vec3& direction, float deltaTime) {
    // Dropping the height keeps the object upright on slopes, and nearly standing still leaves the
    // rotation alone, as the direction is then mostly noise.
    const Vec3 flat(direction.x, 0.f, direction.z);
    if (glm::length(flat) < 0.1f) return;
    const Quat wanted = lookRotation(glm::normalize(flat));
    const Quat now = transform().rotation();
    const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * wanted)));
    const float step = angularSpeed * deltaTime;
    // Turns by a share of the angle: at 120 degrees per second and 1/60 s the step is 2, so a 90
    // degree turn advances by 2/90 this frame.
    transform().setRotation(angle <= step || angle < 1e-3f ? wanted : glm::slerp(now, wanted, step / angle));
}

// Needs a valid crowdIndex_. The position is copied even without a path, since neighbours can push
// a standing agent.
void NavMeshAgent::afterCrowdUpdate(float deltaTime) {
    const dtCrowdAgent* agent = enlistedIn_->crowd()->getAgent(crowdIndex_);
    transform().setPosition(fromDetour(agent->npos));
    if (updateRotation) turnTowards(fromDetour(agent->vel), deltaTime);
    if (!hasPath_) return;
    if (agent->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        reportUnreachable(destination_, "no path");
        resetPath();
        return;
    }
    if (agent->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    // Detour accepts a path that ends at the closest polygon it could reach; here that counts as
    // unreachable.
    if (agent->partial) {
        reportUnreachable(destination_, "no path leads there");
        resetPath();
        return;
    }
    unreachableReported_ = false;
    if (arrived_) return;
    const float remaining = remainingDistance();
    // The 0.05 floor lets an agent with stoppingDistance 0 arrive at all. hasPath_ stays true
    // afterwards, so asking for the same target again does not restart the walk.
    if (remaining <= std::max(stoppingDistance, 0.05f)) {
        arrived_ = true;
        brakeSpeed_ = speed;
        enlistedIn_->crowd()->resetMoveTarget(crowdIndex_);
        return;
    }
    // Slow down in time to stand at the stopping distance (the crowd itself brakes only at the end).
    if (stoppingDistance > 0.f)
        brakeSpeed_ =
            std::sqrt(2.f * std::max(acceleration, 0.01f) * std::max(remaining - stoppingDistance, 0.f));
}

void NavMeshAgent::reflect(ClassBuilder<NavMeshAgent>& c) {
    c.field("speed", &NavMeshAgent::speed);
    c.field("angularSpeed", &NavMeshAgent::angularSpeed);
    c.field("acceleration", &NavMeshAgent::acceleration);
    c.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    c.field("radius", &NavMeshAgent::radius);
    c.field("height", &NavMeshAgent::height);
    c.field("isStopped", &NavMeshAgent::isStopped);
    c.field("updateRotation", &NavMeshAgent::updateRotation);
    c.field("avoidance", &NavMeshAgent::avoidance);
    c.method("resetPath", &NavMeshAgent::resetPath);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::NavMeshAgent, "NavMeshAgent")
