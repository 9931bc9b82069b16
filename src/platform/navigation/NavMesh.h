#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/navigation/BakedNavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMeshAgent;
class World;

// The navigation mesh of the active scene and the crowd that moves its agents.
//
// The mesh is built from the scene's static walkable geometry (NavMeshGeometry) with the scene's
// "settings"/"navigation" values, once per scene load, at the first moment something needs it (an
// agent switched on, a query). Scenes without agents never pay for it. A scene whose settings or
// geometry give no mesh logs one error line naming the scene file and the reason; its agents then
// stand where they are. Agents move in advance(), after the delayed calls and routines.
class NavMesh : public EngineSystem {
public:
    explicit NavMesh(World& world);
    ~NavMesh() override;

    // The nearest point of the current world's mesh within maxDistance of `position`, or nothing.
    static std::optional<Vec3> samplePosition(const Vec3& position, float maxDistance);

    // Builds the mesh if the scene changed since the last build; true when there is a mesh.
    bool ensureBuilt();
    // Builds it again from the scene as it is now (after editing static geometry in code), never loading.
    bool rebuild();
    bool hasMesh() const { return mesh_ != nullptr; }
    // Whether the current mesh was loaded from the scene's baked file rather than built.
    bool meshWasBaked() const { return loaded_; }
    // Baking: every mesh is built, never loaded, and the last one is kept for takeBake().
    void setBaking(bool baking) { baking_ = baking; }
    std::optional<BakedNavMesh> takeBake();
    // Counts the builds, so that what was found on one mesh is not taken for the next.
    uint64_t builds() const { return builds_; }
    // How many agents the crowd holds before it must grow (at most the settings' maxAgents).
    int crowdCapacity() const { return capacity_; }
    int polygonCount() const { return polygons_; }
    const NavMeshSettings& settings() const { return settings_; }

    std::optional<Vec3> nearestPoint(const Vec3& position, const Vec3& halfExtents,
                                     uint64_t* polygon = nullptr);
    // Whether a path joins the two polygons (they lie on the same connected piece of the mesh).
    bool connected(uint64_t from, uint64_t to) const;

    // --- used by NavMeshAgent ---
    void enlist(NavMeshAgent& agent);
    void dismiss(NavMeshAgent& agent);
    // Puts the agent into the crowd at the mesh point nearest `position`: its index, or offTheMesh,
    // or crowdFull (said once, here).
    static constexpr int offTheMesh = -1, crowdFull = -2;
    int addToCrowd(NavMeshAgent& agent, const Vec3& position);
    void removeFromCrowd(int index);
    dtCrowd* crowd() const { return crowd_.get(); }
    dtNavMeshQuery* query() const { return query_.get(); }
    const dtQueryFilter& filter() const { return *filter_; }

    void advance(float deltaTime) override;
    void sceneUnloading() override;
    // Each enabled agent's crowd place against the crowd: active, its own, and no active place without
    // an agent.
    void validate(std::vector<std::string>& problems) const override;

private:
    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };

    bool build(bool mayLoad);
    DetourNavMesh loadBaked(uint64_t digest);
    DetourNavMesh buildNew(const NavMeshGeometry& geometry, uint64_t digest);
    bool makeCrowd(int capacity);
    // A crowd of four times the size (up to maxAgents) takes the agents over; false when full.
    bool growCrowd();
    void clear();
    void findIslands();
    int islandOf(uint64_t polygon) const;

    World& world_;
    std::optional<uint64_t> builtForLoad_;
    NavMeshSettings settings_;
    DetourNavMesh mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::unique_ptr<dtQueryFilter> filter_;
    int polygons_ = 0;
    int capacity_ = 0;
    bool fullReported_ = false;
    uint64_t builds_ = 0;
    bool loaded_ = false;
    bool baking_ = false;
    std::optional<BakedNavMesh> bake_;
    std::vector<int> islands_;          // per polygon of the one tile: which connected piece it belongs to
    std::vector<NavMeshAgent*> agents_; // every enabled agent
    std::vector<NavMeshAgent*> moving_; // the agents this frame moves
};

} // namespace engine
