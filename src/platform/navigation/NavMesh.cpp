/*
 * Holds the navigation mesh of the active scene with its query object and agent crowd, and moves
 * the crowd in advance(). nearestPoint() and addToCrowd() go through ensureBuilt(), which calls
 * build() when the scene load count has changed; build() loads a baked mesh with a fitting digest
 * or makes a new one, then sets up queries, crowd and islands. Agents are listed first and get a
 * crowd place separately, so one with a crowdIndex_ of -1 is listed but not moving. clear() drops
 * the mesh and the places but keeps the list, from which advance() places the agents again.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/DetourPoint.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/SceneManager.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace engine {
namespace {

// Size of the query's node pool; a path search that runs out of nodes ends with a partial path.
constexpr int queryNodes = 4096;
// Must equal the flag NavMeshBuilder.cpp puts on walkable polygons, because the query filter and
// the crowd's filter let polygons through by it.
constexpr unsigned short walkableFlag = 1;
// The crowd starts this small and grows as agents join: Detour walks every place of it each frame,
// used or not.
constexpr int firstCrowdCapacity = 32;

std::string sceneLabel(World& world) {
    const std::string& file = world.scenes().activeSceneFile();
    return file.empty() ? std::string("the scene") : "scene " + file;
}

} // namespace

// Defined here because the header only forward-declares Detour's types. What Detour allocated goes
// back through its own free functions.
void NavMesh::CrowdDeleter::operator()(dtCrowd* crowd) const {
    dtFreeCrowd(crowd);
}
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* query) const {
    dtFreeNavMeshQuery(query);
}

NavMesh::NavMesh(World& world) : world_(world), filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(walkableFlag);
}

NavMesh::~NavMesh() {
    // An agent that outlives the mesh must not keep its address or a place in its crowd.
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->enlistedIn_ = nullptr;
    }
}

std::optional<Vec3> NavMesh::samplePosition(const Vec3& position, float maxDistance) {
    // The negated test turns away NaN as well as negative distances.
    if (!(maxDistance >= 0.f)) return std::nullopt;
    NavMesh& mesh = World::current().system<NavMesh>();
    auto found = mesh.nearestPoint(position, Vec3(maxDistance));
    if (found && glm::distance(*found, position) > maxDistance) return std::nullopt;
    return found;
}

bool NavMesh::ensureBuilt() {
    const uint64_t load = world_.scenes().scenesLoaded();
    if (builtForLoad_ == load) return hasMesh();
    // Recorded before building, so that a scene which gives no mesh fails once per load and not
    // again at the next query or frame.
    builtForLoad_ = load;
    return build(true);
}

bool NavMesh::rebuild() {
    // Marks this load as handled, so the next ensureBuilt() keeps the rebuilt mesh instead of
    // building over it.
    builtForLoad_ = world_.scenes().scenesLoaded();
    return build(false);
}

std::optional<BakedNavMesh> NavMesh::takeBake() {
    // Leaves bake_ empty, so a second call without another build gives nothing.
    return std::exchange(bake_, std::nullopt);
}

// The agent list, the build count and the kept bake stay. The count must go on rising, or a point
// remembered for an old mesh could pass for one on the new mesh.
void NavMesh::clear() {
    for (NavMeshAgent* agent : agents_)
        agent->crowdIndex_ = -1;
    // The crowd and the query hold pointers to the mesh, so they go before it.
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    polygons_ = 0;
    capacity_ = 0;
    fullReported_ = false;
    loaded_ = false;
    islands_.clear();
}

// Null means that the mesh has to be built. A scene without a file, and a read that fails without
// naming a problem, pass silently; the other failures are logged.
DetourNavMesh NavMesh::loadBaked(uint64_t digest) {
    const std::string& scene = world_.scenes().activeSceneFile();
    if (scene.empty()) return nullptr;
    const std::filesystem::path file = BakedNavMesh::fileFor(scene);
    std::string problem;
    std::optional<BakedNavMesh> baked = BakedNavMesh::read(file, problem);
    if (!baked) {
        if (!problem.empty())
            Log::error("Navigation: " + file.string() + ": " + problem + "; building the mesh instead");
        return nullptr;
    }
    if (baked->digest != digest) {
        Log::warning("Navigation: " + sceneLabel(world_) + ": the baked mesh " + file.string() +
                     " was made from other geometry or settings than the scene's; building the mesh instead "
                     "(formshift bake makes it anew)");
        return nullptr;
    }
    DetourNavMesh mesh = NavMeshBuilder::meshFromTile(baked->tile);
    if (!mesh)
        Log::error("Navigation: " + file.string() + ": Detour refused its mesh; building the mesh instead");
    return mesh;
}

DetourNavMesh NavMesh::buildNew(const NavMeshGeometry& geometry, uint64_t digest) {
    NavMeshBuilder::Result built = NavMeshBuilder::build(geometry, settings_);
    if (!built.mesh) {
        Log::error("Navigation: " + sceneLabel(world_) + ": " + built.problem +
                   "; no navigation mesh, agents stand");
        return nullptr;
    }
    // The mesh holds its own copy of the tile, so these bytes can be moved out. A later build
    // replaces an earlier bake.
    if (baking_) bake_ = BakedNavMesh{digest, std::move(built.tile)};
    return std::move(built.mesh);
}

bool NavMesh::build(bool mayLoad) {
    // Clearing first means that a return on failure leaves no mesh or crowd of the scene before.
    clear();
    std::string problem;
    auto settings = NavMeshSettings::read(world_.scenes().activeSceneSettings(), problem);
    if (!settings) {
        Log::error("Navigation: " + sceneLabel(world_) + ": settings/navigation: " + problem +
                   "; no navigation mesh, agents stand");
        return false;
    }
    settings_ = *settings;
    const NavMeshGeometry geometry = NavMeshGeometry::gather(world_, settings_.layers);
    const uint64_t digest = BakedNavMesh::digestOf(geometry, settings_);
    // Baking skips the file because it needs a new tile, and empty geometry skips it so that
    // buildNew() reports the reason.
    mesh_ = mayLoad && !baking_ && !geometry.empty() ? loadBaked(digest) : nullptr;
    loaded_ = mesh_ != nullptr;
    if (!mesh_) mesh_ = buildNew(geometry, digest);
    if (!mesh_) return false;
    // The const view is needed because dtNavMesh keeps its non-const getTile private. The mesh is
    // made from a single tile, so tile 0 holds all its polygons.
    polygons_ = std::as_const(*mesh_).getTile(0)->header->polyCount;
    ++builds_;
    query_.reset(dtAllocNavMeshQuery());
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), queryNodes)) ||
        !makeCrowd(std::min(settings_.maxAgents, firstCrowdCapacity))) {
        Log::error("Navigation: " + sceneLabel(world_) + ": Detour could not set up its queries");
        // With mesh_ left in place hasMesh() would be true, and nearestPoint() would go on to use
        // a query that was not set up.
        clear();
        return false;
    }
    findIslands();
    return true;
}

// Replaces crowd_ only once the new crowd is ready, so after a failure the old crowd and the
// places in it are still valid.
bool NavMesh::makeCrowd(int capacity) {
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    // Four times the agent radius, but at least 2: a radius of 0.4 gives 2 and a radius of 1 gives
    // 4. Detour sizes its neighbour grid and its placement search by this.
    const float maxAgentRadius = std::max(2.f, 4.f * settings_.agentRadius);
    if (!crowd || !crowd->init(capacity, maxAgentRadius, mesh_.get())) return false;
    // addToCrowd() leaves the filter type at 0, so agents join with this filter. A new crowd
    // brings its own filters, so the flag is set again here.
    crowd->getEditableFilter(0)->setIncludeFlags(walkableFlag);
    crowd_ = std::move(crowd);
    capacity_ = capacity;
    return true;
}

bool NavMesh::growCrowd() {
    if (capacity_ >= settings_.maxAgents) return false;
    // Detour's crowd has a fixed size, so a larger one takes the members over in their order, each
    // where it stands, going on to its destination.
    std::vector<std::pair<int, NavMeshAgent*>> members;
    for (NavMeshAgent* agent : agents_)
        if (agent->crowdIndex_ >= 0) members.emplace_back(agent->crowdIndex_, agent);
    std::sort(members.begin(), members.end());
    // Copied out before makeCrowd() frees the old crowd, which owns these positions.
    std::vector<Vec3> places;
    for (const auto& [index, agent] : members)
        places.push_back(fromDetour(crowd_->getAgent(index)->npos));
    // Widened to 64 bits so that the multiplication cannot overflow. 32 places become 128, or 100
    // when maxAgents is 100.
    const int capacity = static_cast<int>(std::min<int64_t>(settings_.maxAgents, int64_t{capacity_} * 4));
    if (!makeCrowd(capacity)) {
        Log::error("Navigation: " + sceneLabel(world_) + ": Detour could not make a crowd of " +
                   std::to_string(capacity) + " agents");
        return false;
    }
    for (size_t i = 0; i < members.size(); ++i)
        members[i].second->rejoin(places[i]);
    return true;
}

// Numbers the connected pieces of the mesh by flood fill. A polygon without a number starts an
// island, and links are followed from it with an explicit stack until no new polygon turns up.
// With polygons 0, 1 and 2 linked in a row and 3 alone, islands_ ends as 0, 0, 0, 1. connected()
// can then compare two numbers instead of searching for a path.
void NavMesh::findIslands() {
    const dtNavMesh& mesh = *mesh_;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header) return;
    const int count = tile->header->polyCount;
    islands_.assign(static_cast<size_t>(count), -1);
    std::vector<int> open;
    int island = 0;
    for (int seed = 0; seed < count; ++seed) {
        if (islands_[seed] >= 0) continue;
        islands_[seed] = island;
        open.assign(1, seed);
        while (!open.empty()) {
            const int poly = open.back();
            open.pop_back();
            for (unsigned int link = tile->polys[poly].firstLink; link != DT_NULL_LINK;
                 link = tile->links[link].next) {
                unsigned int salt = 0, tileIndex = 0, next = 0;
                mesh.decodePolyId(tile->links[link].ref, salt, tileIndex, next);
                if (next < static_cast<unsigned int>(count) && islands_[next] < 0) {
                    // Numbered when pushed and not when popped, so a polygon reached over several
                    // links enters the stack once.
                    islands_[next] = island;
                    open.push_back(static_cast<int>(next));
                }
            }
        }
        ++island;
    }
}

// 0 is Detour's null reference. A reference is reduced to its bare polygon index here, so it must
// come from the current mesh; builds() tells callers when that has changed.
int NavMesh::islandOf(uint64_t polygon) const {
    if (!mesh_ || polygon == 0) return -1;
    unsigned int salt = 0, tileIndex = 0, index = 0;
    mesh_->decodePolyId(static_cast<dtPolyRef>(polygon), salt, tileIndex, index);
    return index < islands_.size() ? islands_[index] : -1;
}

bool NavMesh::connected(uint64_t from, uint64_t to) const {
    const int a = islandOf(from);
    // Two unknown polygons both give -1, and testing a keeps them from counting as connected.
    return a >= 0 && a == islandOf(to);
}

// halfExtents is measured from the centre, so the box searched is twice as wide. Detour also
// reports success when no polygon meets the box, leaving the reference at 0, hence the second
// test. *polygon is written only when a point is found.
std::optional<Vec3> NavMesh::nearestPoint(const Vec3& position, const Vec3& halfExtents, uint64_t* polygon) {
    if (!ensureBuilt()) return std::nullopt;
    dtPolyRef ref = 0;
    Vec3 nearest(0.f);
    if (dtStatusFailed(
            query_->findNearestPoly(&position.x, &halfExtents.x, filter_.get(), &ref, &nearest.x)) ||
        ref == 0)
        return std::nullopt;
    if (polygon) *polygon = ref;
    return nearest;
}

void NavMesh::enlist(NavMeshAgent& agent) {
    // A second entry for the same agent would have it updated twice in a frame.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

// Takes the agent off the list but does not free its crowd place; that is left to
// removeFromCrowd(), and validate() reports a place still active without an agent.
void NavMesh::dismiss(NavMeshAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it != agents_.end()) agents_.erase(it);
}

int NavMesh::addToCrowd(NavMeshAgent& agent, const Vec3& position) {
    if (!ensureBuilt()) return offTheMesh;
    // The search reaches at least 1 unit sideways and 1 up and down, however small the agent. A
    // radius of 0.5 and a height of 2 give 1 and 2.
    const float across = std::max(agent.radius, 0.5f) * 2.f;
    uint64_t polygon = 0;
    auto point = nearestPoint(position, Vec3(across, std::max(agent.height, 1.f), across), &polygon);
    if (!point) return offTheMesh;
    dtCrowdAgentParams params{};
    params.radius = agent.radius;
    params.height = agent.height;
    params.maxAcceleration = agent.acceleration;
    params.maxSpeed = agent.speed;
    // A radius of 0.5 gives 6 units for noticing neighbours and 15 for finding shortcuts in the
    // path.
    params.collisionQueryRange = agent.radius * 12.f;
    params.pathOptimizationRange = agent.radius * 30.f;
    params.separationWeight = 2.f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    int index = crowd_->addAgent(&point->x, &params);
    // addAgent gives -1 when no place is free. Growing replaces crowd_, so the second try goes to
    // the larger crowd; point is a copy held here and stays valid.
    if (index < 0 && growCrowd()) index = crowd_->addAgent(&point->x, &params);
    if (index < 0) {
        // Those left out try again every frame; one line says so.
        if (!fullReported_)
            Log::error("Navigation: more than " + std::to_string(settings_.maxAgents) +
                       " agents at once (\"maxAgents\" in the scene's navigation settings); \"" +
                       agent.gameObject().path() + "\" and any more stand");
        fullReported_ = true;
        return crowdFull;
    }
    return index;
}

void NavMesh::removeFromCrowd(int index) {
    // Negative values are ignored, so offTheMesh and crowdFull may be passed as they are.
    if (crowd_ && index >= 0) crowd_->removeAgent(index);
}

void NavMesh::advance(float deltaTime) {
    if (agents_.empty() || deltaTime <= 0.f) return;
    // Agents switched on this frame whose first placement failed try once more where their object
    // stands now (a copy is placed after its hooks ran); only this try reports.
    // A copy kept between frames, so that the frame allocates nothing once it has grown.
    std::vector<NavMeshAgent*>& agents = moving_;
    // Looping over the copy keeps the iteration valid should agents_ change meanwhile.
    agents.assign(agents_.begin(), agents_.end());
    // Placing an agent may build the mesh or swap in a larger crowd, so it comes before crowd_ is
    // tested and used.
    for (NavMeshAgent* agent : agents)
        if (agent->crowdIndex_ < 0) agent->place(true);
    if (!crowd_) return;
    // Edited fields have to reach the crowd before it moves, or they would take effect a frame
    // late.
    for (NavMeshAgent* agent : agents)
        if (agent->crowdIndex_ >= 0) agent->applyParameters(false);
    crowd_->update(deltaTime, nullptr);
    for (NavMeshAgent* agent : agents)
        if (agent->crowdIndex_ >= 0) agent->afterCrowdUpdate(deltaTime);
}

void NavMesh::validate(std::vector<std::string>& problems) const {
    // getAgentCount() gives the crowd's capacity, so there is an entry for each place, used or
    // not. Without a crowd the list is empty, and the size test below then keeps crowd_ from being
    // dereferenced.
    std::vector<const NavMeshAgent*> byPlace(crowd_ ? static_cast<size_t>(crowd_->getAgentCount()) : 0,
                                             nullptr);
    for (const NavMeshAgent* agent : agents_) {
        const std::string who = "the navigation agent on \"" + agent->gameObject().path() + "\"";
        if (agent->enlistedIn_ != this) problems.push_back(who + " is listed by a mesh it does not name");
        if (!agent->gameObject().activeInHierarchy()) problems.push_back(who + " is listed but inactive");
        const int place = agent->crowdIndex_;
        if (place < 0) continue;
        if (static_cast<size_t>(place) >= byPlace.size() || !crowd_->getAgent(place)->active) {
            problems.push_back(who + " holds crowd place " + std::to_string(place) + ", which is not in use");
            continue;
        }
        if (byPlace[static_cast<size_t>(place)])
            problems.push_back(who + " shares crowd place " + std::to_string(place));
        byPlace[static_cast<size_t>(place)] = agent;
    }
    for (size_t place = 0; place < byPlace.size(); ++place)
        if (!byPlace[place] && crowd_->getAgent(static_cast<int>(place))->active)
            problems.push_back("crowd place " + std::to_string(place) + " moves with no agent enlisted");
}

void NavMesh::sceneUnloading() {
    // The scene's agents are removed without hooks; those kept across the load join the next mesh.
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                                 [](NavMeshAgent* a) {
                                     const bool kept = a->gameObject().survivesLoads();
                                     if (!kept) a->enlistedIn_ = nullptr;
                                     return !kept;
                                 }),
                  agents_.end());
    // The agents still listed lose their places here, and advance() places them on the next mesh.
    clear();
    // Forgetting the load makes the next ensureBuilt() build even if the load count has not moved.
    builtForLoad_.reset();
}

} // namespace engine
