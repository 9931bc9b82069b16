#pragma once

#include "platform/core/Reflect.h"

#include <limits>
#include <optional>

namespace engine {

class NavMesh;

// Moves its object along the scene's navigation mesh towards a destination, in a crowd with the
// other agents (they steer round each other). The engine moves it once a frame after the delayed
// calls and routines; its object follows the agent's position (its origin stands on the mesh) and,
// with updateRotation, turns towards where it walks at angularSpeed.
//
// An agent whose object stands off the mesh, or that is sent to a place it cannot reach, writes one
// line naming its object and stands until a later placement or destination works.
class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;           // top speed, units per second
    float angularSpeed = 120.f;   // degrees per second
    float acceleration = 8.f;     // units per second squared
    float stoppingDistance = 0.f; // it stops this far from the destination
    float radius = 0.5f;
    float height = 2.f;
    bool isStopped = false; // holds the agent where it is, keeping its destination
    bool updateRotation = true;
    bool avoidance = true; // steer round other agents (costs the most per agent)

    ~NavMeshAgent() override;

    // Sets where to walk. False (and one log line) when the agent is off the mesh or the point is
    // not near the mesh.
    bool setDestination(const Vec3& target);
    Vec3 destination() const { return destination_; }
    // Along the path; 0 with no path.
    float remainingDistance() const;
    bool hasPath() const { return hasPath_; }
    bool pathPending() const;
    Vec3 velocity() const;
    // Moves the agent (and its object) to the mesh point nearest `position`, dropping its path.
    void warp(const Vec3& position);
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }
    void resetPath();

    void onEnable() override;
    void onDisable() override;

    static void reflect(ClassBuilder<NavMeshAgent>& c);

private:
    friend class NavMesh;

    NavMesh& navMesh() const;
    // Joins the crowd where its object stands; `report` writes the off-mesh line on failure.
    bool place(bool report);
    // Joins the crowd at the mesh point nearest `position`, as place() does.
    bool placeAt(const Vec3& position, bool report);
    // Joins a new crowd at `position` (the old one's place), going on to the destination it had.
    void rejoin(const Vec3& position);
    // The mesh point nearest the target, remembered for the same target on the same mesh.
    std::optional<Vec3> meshPointNear(const Vec3& target, uint64_t& polygon);
    void leaveCrowd();
    void applyParameters(bool force);
    // After the crowd moved: follow it, notice arrival and unreachable targets.
    void afterCrowdUpdate(float deltaTime);
    void reportUnreachable(const Vec3& target, const char* why);
    void turnTowards(const Vec3& direction, float deltaTime);

    int crowdIndex_ = -1;
    NavMesh* enlistedIn_ = nullptr; // the mesh that lists it while it is enabled
    bool placementReported_ = false;
    bool unreachableReported_ = false;
    bool hasPath_ = false;
    bool arrived_ = false;
    Vec3 destination_{0.f};
    uint64_t targetPolygon_ = 0;
    Vec3 requestedPoint_{0.f}; // the mesh point last asked of the crowd
    struct MeshPoint {
        uint64_t build = 0; // of the mesh; 0 for none
        Vec3 target{0.f}, extents{0.f}, point{0.f};
        uint64_t polygon = 0;
    } nearest_; // the last target's
    // The values last handed to the crowd, to notice field edits.
    float appliedSpeed_ = -1.f, appliedAcceleration_ = -1.f, appliedRadius_ = -1.f, appliedHeight_ = -1.f;
    bool appliedStopped_ = false, appliedAvoidance_ = true;
    float brakeSpeed_ = std::numeric_limits<float>::infinity(), appliedBrake_ = -1.f;
};

} // namespace engine
