#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Bullet's tree broadphase, with its proxies also filed in a flat grid of square columns over the
// ground plane for the queries (rays, sweeps and box tests). A crowd of a thousand moving bodies
// leaves the tree's nodes scattered in memory, and a query walking it pays a cache miss a node;
// the grid keeps every proxy's box in one array, so a short ray or a box test reads a few columns
// and the boxes filed there.
//
// The grid holds the very boxes the tree holds (the proxies' leaf volumes) and a query hands its
// callback the same proxies the tree would, in another order: a query that keeps the closest hit
// or asks whether anything is there gets the same answer either way. The grid follows the tree as
// it changes: a box that moves within the columns it is filed in is updated where it stands, and
// one that leaves them, or a proxy created since the grid was filed, goes on a short list every
// query looks at. The grid is filed again only once the queries have spent more on that list than
// a filing costs, or a sixteenth of it is destroyed: a level frame of a few moving bodies costs
// no filing at all.
// Queries the grid does not suit (rays longer than `longestGridRay`, boxes wider than
// `widestGridBox` columns) walk the tree.
class GridIndexedBroadphase : public btDbvtBroadphase {
public:
    static constexpr float cellSize = 16.f;
    static constexpr float longestGridRay = 2048.f;
    static constexpr int widestGridBox = 32; // columns across, either way
    // A box across more columns than this (in all) is kept on a list every query looks at.
    static constexpr int largestFiled = 64;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // aabbTest over the proxies whose filter group shares a bit with `groups` only: the others are
    // passed over without a call. The order is none in particular: where those groups hold fewer
    // proxies than the box has columns, their own list is read instead of the columns.
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, uint32_t groups,
                  btBroadphaseAabbCallback& callback);

    // A ray query that keeps the closest hit: `test` runs the narrow phase on one candidate and
    // answers the closest hit so far, as a fraction of the ray (1 while there is none).
    struct NearestFirst {
        virtual ~NearestFirst() = default;
        virtual btScalar test(btBroadphaseProxy* proxy) = 0;
    };
    // Hands `ray` the proxies of the given groups whose boxes the ray meets, nearest box first, and stops
    // once no box left could hold a nearer hit; the closest hit is the one rayTest would find. False, having
    // done nothing, where the grid does not suit the query: then use rayTest.
    bool rayTestNearestFirst(const btVector3& rayFrom, const btVector3& rayTo, uint32_t groups,
                             NearestFirst& ray);

    // A ray as Bullet sets one up for its tree: the inverse direction, its signs and the length
    // along it.
    struct Ray {
        btVector3 from, to, inverse;
        unsigned int signs[3];
        btScalar length;
        static Ray between(const btVector3& from, const btVector3& to) {
            Ray ray{from, to, {}, {}, 0.f};
            btVector3 direction = to - from;
            direction.normalize();
            for (int axis = 0; axis < 3; ++axis) {
                ray.inverse[axis] =
                    direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
                ray.signs[axis] = ray.inverse[axis] < 0 ? 1 : 0;
            }
            ray.length = direction.dot(to - from);
            return ray;
        }
    };

    // Adds a line for each proxy of the tree whose entry is missing or holds another box or group, and
    // for each filed entry no longer inside the columns it is filed in.
    void validate(std::vector<std::string>& problems) const;

    // How often the grid was filed; for tests and measurements.
    uint64_t filings() const { return filings_; }
    // How many boxes every query looks at besides the columns' (the wide and the moved ones).
    size_t unfiled() const { return large_.size() + loose_.size(); }

private:
    struct Entry {
        btVector3 min, max; // the proxy's leaf volume
        uint32_t group;     // 0 once the proxy is destroyed: no query wants it then
        uint32_t seen;      // the query that last looked at it
        btDbvtProxy* proxy;
        bool listed; // on large_ or loose_, so every query looks at it
    };
    struct Columns {
        int x0, z0, x1, z1;
        static constexpr Columns none() { return {1, 1, 0, 0}; }
        int count() const { return (x1 - x0 + 1) * (z1 - z0 + 1); }
        bool holds(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
        bool holds(const Columns& o) const { return o.x0 >= x0 && o.z0 >= z0 && o.x1 <= x1 && o.z1 <= z1; }
    };
    // The tree's ray set-up: the inverse direction, its signs and the length along it.
    struct Candidate {
        btScalar entry; // how far along the ray it enters the box
        btDbvtProxy* proxy;
    };
    // Gathers the boxes met by the ray piece after piece, each no longer than a column is wide, and
    // hands each piece's to `piece` with how far along the ray the piece ends; stops when it says.
    template <class Piece>
    void walkRay(const Ray& ray, const btVector3& aabbMin, const btVector3& aabbMax, uint32_t groups,
                 Piece&& piece);
    static Columns columnsOf(const btVector3& min, const btVector3& max);
    static uint32_t bucketOf(int x, int z);
    // Brings the proxy's entry to its leaf's volume as it is now.
    void follow(btDbvtProxy& proxy);
    void add(btDbvtProxy& proxy);
    // Files the grid again where that is due, before a query uses it.
    void keepFiled();
    void file();
    struct Box {
        btVector3 min, max;
        bool overlaps(const Entry& e) const {
            return e.min.x() <= max.x() && e.max.x() >= min.x() && e.min.y() <= max.y() &&
                   e.max.y() >= min.y() && e.min.z() <= max.z() && e.max.z() >= min.z();
        }
    };
    // Calls `visit` with each entry of the groups filed in the columns but those in `skip` whose box
    // overlaps `near` (each entry once a query).
    template <class Visit>
    void forEachIn(const Columns& columns, uint32_t groups, const Box& near, Visit&& visit,
                   const Columns* skip = nullptr);
    // Calls `visit` with each entry of the groups on large_ or loose_ whose box overlaps `near`, not
    // seen yet this query.
    template <class Visit> void forEachListed(uint32_t groups, const Box& near, Visit&& visit);
    void nextQuery();
    size_t entriesInGroups(uint32_t groups) const;
    // Adds the entry to the list of each group bit it has.
    void listByGroup(uint32_t index);

    static constexpr uint32_t bucketCount = 4096;
    std::vector<Entry> entries_;
    std::unordered_map<const btBroadphaseProxy*, uint32_t> entryOf_;
    std::vector<uint32_t> large_;        // entries across more than largestFiled columns
    std::vector<uint32_t> loose_;        // entries outside the columns they are filed in, or not filed
    std::vector<Columns> filedIn_;       // each entry's columns when filed (none for a listed one)
    std::vector<btDbvtProxy*> restaged_; // during the pair search: the proxies it moves to the fixed set
    std::vector<uint32_t> bucketStart_;  // bucketCount + 1 offsets into filed_
    std::vector<uint32_t> filed_;        // entry indices, bucket after bucket
    std::vector<uint32_t> bucketGroups_; // the filter groups filed in each bucket, together
    std::vector<uint32_t> nextFree_;     // while filing: where each bucket's next entry goes
    std::vector<uint32_t> byGroup_[32];  // each filter group bit's entries (a player's few among a crowd)
    std::vector<Candidate> candidates_;  // one ray piece's
    size_t destroyed_ = 0;               // entries of destroyed proxies still in the arrays
    size_t looseLooks_ = 0;              // loose entries the queries looked at since the filing
    bool stale_ = true;                  // to be filed before the next query
    bool declined_ = false; // rayTestNearestFirst said no; the rayTest that follows is the same query
    uint32_t query_ = 0;
    uint64_t filings_ = 0;
};

} // namespace engine
