#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <cstdint>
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
// or asks whether anything is there gets the same answer either way. Any change of the proxies
// (created, destroyed, moved, restaged by the pair search) leaves the grid stale; it is filed
// again when two queries in a row find it so, and the first of them walks the tree, so that a run
// of changes each followed by one query (a scene unloading, say) does not file the grid each time.
// Queries the grid does not suit (rays longer than `longestGridRay`, boxes wider than
// `widestGridBox` columns) walk the tree too.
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
    // passed over without a call.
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

    // How often the grid was filed; for tests and measurements.
    uint64_t filings() const { return filings_; }

private:
    struct Entry {
        btVector3 min, max; // the proxy's leaf volume
        uint32_t group;
        uint32_t seen; // the query that last looked at it
        btDbvtProxy* proxy;
    };
    struct Columns {
        int x0, z0, x1, z1;
        int count() const { return (x1 - x0 + 1) * (z1 - z0 + 1); }
        bool holds(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    };
    // The tree's ray set-up: the inverse direction, its signs and the length along it.
    struct Ray {
        btVector3 from, to, inverse;
        unsigned int signs[3];
        btScalar length;
    };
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
    void stale() {
        stale_ = true;
        staleQueries_ = 0;
    }
    // Whether this query may use the grid, filing it again where that is due.
    bool usable();
    void file();
    // Calls `visit` with each entry of the groups filed in the columns but those in `skip` (each
    // entry once a query).
    template <class Visit>
    void forEachIn(const Columns& columns, uint32_t groups, Visit&& visit, const Columns* skip = nullptr);
    template <class Visit> void forEachLarge(Visit&& visit);
    void nextQuery();

    static constexpr uint32_t bucketCount = 4096;
    std::vector<Entry> entries_;
    std::vector<uint32_t> large_;        // entries across more than largestFiled columns
    std::vector<uint32_t> bucketStart_;  // bucketCount + 1 offsets into filed_
    std::vector<uint32_t> filed_;        // entry indices, bucket after bucket
    std::vector<uint32_t> bucketGroups_; // the filter groups filed in each bucket, together
    std::vector<Columns> columns_;       // while filing: each entry's
    std::vector<uint32_t> nextFree_;     // while filing: where each bucket's next entry goes
    std::vector<Candidate> candidates_;  // one ray piece's
    bool stale_ = true;
    bool declined_ = false; // rayTestNearestFirst said no; the rayTest that follows is the same query
    int staleQueries_ = 0;
    uint32_t query_ = 0;
    uint64_t filings_ = 0;
};

} // namespace engine
