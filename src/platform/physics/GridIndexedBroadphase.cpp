#include "platform/physics/GridIndexedBroadphase.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Columns are counted in int; anything beyond this many from the origin shares the last one.
constexpr float farthestColumn = 1 << 20;
// Ray pieces are widened by this much, so that rounding of their ends never leaves a column out.
constexpr float piecePadding = 1e-2f;
// How far beyond the closest hit a box may be entered and still be tested.
constexpr float nearestFirstSlack = 1e-3f;
// How far outside a ray's bounds a box may lie and still be given the tree's ray test.
constexpr float rayBoundsMargin = 1e-2f;

// The cell is a power of two, so this product is the exact quotient.
constexpr float perCell = 1.f / GridIndexedBroadphase::cellSize;
static_assert(GridIndexedBroadphase::cellSize * perCell == 1.f);

// floor() of a value within the columns' range, without the library call.
int floorOf(float column) {
    const int whole = static_cast<int>(column);
    return column < static_cast<float>(whole) ? whole - 1 : whole;
}
// Clamped first, then floored: the same column as flooring first, for every value and for NaN.
int lowColumn(float v) {
    const float column = v * perCell;
    return column >= -farthestColumn ? floorOf(std::min(column, farthestColumn))
                                     : static_cast<int>(-farthestColumn);
}
int highColumn(float v) {
    const float column = v * perCell;
    return column <= farthestColumn ? floorOf(std::max(column, -farthestColumn))
                                    : static_cast<int>(farthestColumn);
}

bool sameVolume(const btDbvtVolume& a, const btDbvtVolume& b) {
    return a.Mins() == b.Mins() && a.Maxs() == b.Maxs();
}

// The tree's box test with only the proxies of the given groups passed on.
struct GroupFilter : btBroadphaseAabbCallback {
    GroupFilter(uint32_t wanted, btBroadphaseAabbCallback& next) : groups(wanted), inner(next) {}
    bool process(const btBroadphaseProxy* proxy) override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & groups) == 0 || inner.process(proxy);
    }
    uint32_t groups;
    btBroadphaseAabbCallback& inner;
};

} // namespace

inline GridIndexedBroadphase::Columns GridIndexedBroadphase::columnsOf(const btVector3& min,
                                                                       const btVector3& max) {
    return {lowColumn(min.x()), lowColumn(min.z()), highColumn(max.x()), highColumn(max.z())};
}

inline uint32_t GridIndexedBroadphase::bucketOf(int x, int z) {
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
    return (h ^ (h >> 13)) & (bucketCount - 1);
}

// --- keeping up with the tree ---

btBroadphaseProxy* GridIndexedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                      int shapeType, void* userPtr, int collisionFilterGroup,
                                                      int collisionFilterMask, btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    add(*static_cast<btDbvtProxy*>(proxy));
    return proxy;
}

void GridIndexedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (const auto found = entryOf_.find(proxy); found != entryOf_.end()) {
        Entry& e = entries_[found->second];
        e.proxy = nullptr;
        e.group = 0;
        entryOf_.erase(found);
        ++destroyed_;
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void GridIndexedBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                                    const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* dbvtProxy = static_cast<btDbvtProxy*>(proxy);
    const btDbvtVolume before = dbvtProxy->leaf->volume;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    // A small move inside the leaf's margin leaves the tree's box, and so the grid, as it was.
    if (!sameVolume(before, dbvtProxy->leaf->volume)) follow(*dbvtProxy);
}

void GridIndexedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The pair search moves the proxies of the next stage to the fixed set, each with a new leaf
    // that holds its box without the moving margin; nothing else changes a leaf's volume.
    restaged_.clear();
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        restaged_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (btDbvtProxy* p : restaged_)
        follow(*p);
}

void GridIndexedBroadphase::resetPool(btDispatcher* dispatcher) {
    stale_ = true;
    btDbvtBroadphase::resetPool(dispatcher);
}

void GridIndexedBroadphase::add(btDbvtProxy& proxy) {
    const auto index = static_cast<uint32_t>(entries_.size());
    entries_.push_back({proxy.leaf->volume.Mins(), proxy.leaf->volume.Maxs(),
                        static_cast<uint32_t>(proxy.m_collisionFilterGroup), 0, &proxy, true});
    filedIn_.push_back(Columns::none());
    entryOf_[&proxy] = index;
    loose_.push_back(index);
    listByGroup(index);
}

void GridIndexedBroadphase::listByGroup(uint32_t index) {
    for (uint32_t bits = entries_[index].group; bits != 0; bits &= bits - 1)
        byGroup_[std::countr_zero(bits)].push_back(index);
}

size_t GridIndexedBroadphase::entriesInGroups(uint32_t groups) const {
    size_t count = 0;
    for (uint32_t bits = groups; bits != 0; bits &= bits - 1)
        count += byGroup_[std::countr_zero(bits)].size();
    return count;
}

void GridIndexedBroadphase::follow(btDbvtProxy& proxy) {
    const auto found = entryOf_.find(&proxy);
    if (found == entryOf_.end()) return;
    const uint32_t index = found->second;
    Entry& e = entries_[index];
    e.min = proxy.leaf->volume.Mins();
    e.max = proxy.leaf->volume.Maxs();
    if (e.listed) return;
    // Still filed in every column it stands in: the columns hand out the new box as they are.
    if (filedIn_[index].holds(columnsOf(e.min, e.max))) return;
    e.listed = true;
    loose_.push_back(index);
}

void GridIndexedBroadphase::validate(std::vector<std::string>& problems) const {
    size_t proxies = 0;
    for (const btDbvtProxy* root : m_stageRoots)
        for (const btDbvtProxy* p = root; p; p = p->links[1]) {
            ++proxies;
            const auto found = entryOf_.find(p);
            if (found == entryOf_.end() || entries_[found->second].proxy != p) {
                problems.push_back("the query grid has no entry for a proxy of the tree");
                continue;
            }
            const Entry& e = entries_[found->second];
            if (e.min != p->leaf->volume.Mins() || e.max != p->leaf->volume.Maxs())
                problems.push_back("the query grid holds an old box for a proxy that moved");
            if (e.group != static_cast<uint32_t>(p->m_collisionFilterGroup))
                problems.push_back("the query grid holds another filter group for a proxy");
            if (!stale_ && !e.listed && !filedIn_[found->second].holds(columnsOf(e.min, e.max)))
                problems.push_back("a query grid entry stands outside the columns it is filed in");
        }
    // Each live entry is on the list of every bit of its group, once.
    std::vector<int> listings(entries_.size(), 0);
    for (uint32_t bit = 0; bit < 32; ++bit)
        for (const uint32_t i : byGroup_[bit])
            if (i < entries_.size() && (entries_[i].group >> bit & 1u)) ++listings[i];
    for (const auto& [proxy, index] : entryOf_)
        if (listings[index] != std::popcount(entries_[index].group))
            problems.push_back("the query grid's lists by filter group do not hold each proxy once a bit");
    if (entryOf_.size() != proxies)
        problems.push_back("the query grid lists " + std::to_string(entryOf_.size()) + " proxies, the tree " +
                           std::to_string(proxies));
}

void GridIndexedBroadphase::keepFiled() {
    // Every query looks at each loose entry, and filing costs about as much as eight such looks
    // per entry: once the queries since the last filing have spent that on the loose ones (a crowd
    // of moving bodies asked many rays a frame), or a sixteenth of the grid is destroyed, filing
    // again is the cheaper way.
    looseLooks_ += loose_.size();
    if (stale_ || looseLooks_ > 8 * entries_.size() + 512 || destroyed_ > 8 + entries_.size() / 16) file();
}

void GridIndexedBroadphase::file() {
    stale_ = false;
    ++filings_;
    // The destroyed entries go; every proxy left keeps its key, so this allocates nothing.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.proxy) continue;
        // Only the entries after a destroyed one move down.
        if (kept != i) entryOf_.find(e.proxy)->second = static_cast<uint32_t>(kept);
        entries_[kept++] = {
            e.proxy->leaf->volume.Mins(), e.proxy->leaf->volume.Maxs(), e.group, 0, e.proxy, false};
    }
    entries_.resize(kept);
    filedIn_.resize(kept);
    destroyed_ = 0;
    looseLooks_ = 0;
    loose_.clear();
    large_.clear();
    for (std::vector<uint32_t>& list : byGroup_)
        list.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        listByGroup(static_cast<uint32_t>(i));
    // Counted first, then filed bucket after bucket into one array.
    bucketStart_.assign(bucketCount + 1, 0);
    bucketGroups_.assign(bucketCount, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Columns& c = filedIn_[i];
        c = columnsOf(entries_[i].min, entries_[i].max);
        if (c.count() > largestFiled) {
            large_.push_back(static_cast<uint32_t>(i));
            entries_[i].listed = true;
            c = Columns::none();
            continue;
        }
        for (int x = c.x0; x <= c.x1; ++x)
            for (int z = c.z0; z <= c.z1; ++z) {
                const uint32_t b = bucketOf(x, z);
                ++bucketStart_[b + 1];
                bucketGroups_[b] |= entries_[i].group;
            }
    }
    for (uint32_t b = 0; b < bucketCount; ++b)
        bucketStart_[b + 1] += bucketStart_[b];
    filed_.resize(bucketStart_[bucketCount]);
    std::vector<uint32_t>& next = nextFree_;
    next.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Columns& c = filedIn_[i];
        for (int x = c.x0; x <= c.x1; ++x)
            for (int z = c.z0; z <= c.z1; ++z)
                filed_[next[bucketOf(x, z)]++] = static_cast<uint32_t>(i);
    }
    query_ = 0;
}

// --- queries ---

void GridIndexedBroadphase::nextQuery() {
    if (++query_ != 0) return;
    for (Entry& e : entries_)
        e.seen = 0;
    query_ = 1;
}

template <class Visit>
void GridIndexedBroadphase::forEachIn(const Columns& columns, uint32_t groups, const Box& near, Visit&& visit,
                                      const Columns* skip) {
    for (int x = columns.x0; x <= columns.x1; ++x)
        for (int z = columns.z0; z <= columns.z1; ++z) {
            if (skip && skip->holds(x, z)) continue;
            const uint32_t b = bucketOf(x, z);
            if ((bucketGroups_[b] & groups) == 0) continue;
            for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
                Entry& e = entries_[filed_[k]];
                // Most entries lie clear of the box: they are passed over before the seen mark is read.
                if ((e.group & groups) == 0 || !near.overlaps(e) || e.seen == query_) continue;
                e.seen = query_;
                visit(e);
            }
        }
}

template <class Visit>
void GridIndexedBroadphase::forEachListed(uint32_t groups, const Box& near, Visit&& visit) {
    const auto each = [&](uint32_t i) {
        Entry& e = entries_[i];
        if ((e.group & groups) == 0 || !near.overlaps(e) || e.seen == query_) return;
        e.seen = query_;
        visit(e);
    };
    for (uint32_t i : large_)
        each(i);
    for (uint32_t i : loose_)
        each(i);
}

template <class Piece>
void GridIndexedBroadphase::walkRay(const Ray& ray, const btVector3& aabbMin, const btVector3& aabbMax,
                                    uint32_t groups, Piece&& piece) {
    nextQuery();
    candidates_.clear();
    // A box clear of the whole ray's bounds (widened by the swept shape's and a margin for rounding)
    // is one the tree's test would pass over too, and costs a few comparisons instead.
    const btVector3 margin(rayBoundsMargin, rayBoundsMargin, rayBoundsMargin);
    Box reach{ray.from, ray.from};
    reach.min.setMin(ray.to);
    reach.max.setMax(ray.to);
    reach.min += aabbMin - margin;
    reach.max += aabbMax + margin;
    // The tree's own test of a box against the ray (widened by a swept shape's box).
    const auto meet = [&](const Entry& e) {
        const btVector3 bounds[2] = {e.min - aabbMax, e.max - aabbMin};
        btScalar entry = 1.f;
        if (btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, entry, 0.f, ray.length))
            candidates_.push_back({entry, e.proxy});
    };
    forEachListed(groups, reach, meet);
    const btVector3 span = ray.to - ray.from;
    const float flat = std::sqrt(span.x() * span.x() + span.z() * span.z());
    const int pieces = static_cast<int>(flat / cellSize) + 1;
    const btVector3 pad(piecePadding, piecePadding, piecePadding);
    btVector3 start = ray.from;
    Columns previous = Columns::none();
    for (int i = 1; i <= pieces; ++i) {
        const btScalar along = static_cast<btScalar>(i) / static_cast<btScalar>(pieces);
        const btVector3 end = i == pieces ? ray.to : ray.from + span * along;
        btVector3 lo = start, hi = start;
        lo.setMin(end);
        hi.setMax(end);
        const Columns columns = columnsOf(lo + aabbMin - pad, hi + aabbMax + pad);
        // The pieces go one way, so a column the one before looked at holds nothing new.
        forEachIn(columns, groups, reach, meet, &previous);
        if (!piece(candidates_, i == pieces ? ray.length : ray.length * along)) return;
        candidates_.clear();
        previous = columns;
        start = end;
    }
}

void GridIndexedBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                    btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                    const btVector3& aabbMax) {
    const bool declined = declined_;
    declined_ = false;
    if (declined || !((rayTo - rayFrom).length() <= longestGridRay)) {
        btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    keepFiled();
    Ray ray{rayFrom, rayTo, rayCallback.m_rayDirectionInverse, {}, rayCallback.m_lambda_max};
    std::copy(std::begin(rayCallback.m_signs), std::end(rayCallback.m_signs), ray.signs);
    walkRay(ray, aabbMin, aabbMax, ~0u, [&](const std::vector<Candidate>& met, btScalar) {
        for (const Candidate& c : met)
            rayCallback.process(c.proxy);
        return true;
    });
}

bool GridIndexedBroadphase::rayTestNearestFirst(const btVector3& rayFrom, const btVector3& rayTo,
                                                uint32_t groups, NearestFirst& test) {
    // The caller asks rayTest next, for the same query: it walks the tree without counting again.
    declined_ = !((rayTo - rayFrom).length() <= longestGridRay);
    if (declined_) return false;
    keepFiled();
    const Ray ray = Ray::between(rayFrom, rayTo);
    btScalar closest = 1.f;
    walkRay(ray, btVector3(0, 0, 0), btVector3(0, 0, 0), groups,
            [&](std::vector<Candidate>& met, btScalar reached) {
                std::sort(met.begin(), met.end(),
                          [](const Candidate& a, const Candidate& b) { return a.entry < b.entry; });
                for (const Candidate& c : met) {
                    // A box entered beyond the closest hit cannot hold a nearer one; the slack keeps a box
                    // entered level with it (a hit the narrow phase places a rounding off) in the test.
                    if (c.entry > closest * ray.length + nearestFirstSlack) break;
                    closest = test.test(c.proxy);
                }
                // Boxes not met yet are entered beyond this piece.
                return closest * ray.length + nearestFirstSlack >= reached;
            });
    return true;
}

void GridIndexedBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                     btBroadphaseAabbCallback& callback) {
    aabbTest(aabbMin, aabbMax, ~0u, callback);
}

void GridIndexedBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, uint32_t groups,
                                     btBroadphaseAabbCallback& callback) {
    const Columns columns = columnsOf(aabbMin, aabbMax);
    if (columns.x1 - columns.x0 >= widestGridBox || columns.z1 - columns.z0 >= widestGridBox) {
        GroupFilter filter(groups, callback);
        btDbvtBroadphase::aabbTest(aabbMin, aabbMax, filter);
        return;
    }
    keepFiled();
    nextQuery();
    const Box box{aabbMin, aabbMax};
    if (entriesInGroups(groups) < static_cast<size_t>(columns.count())) {
        for (uint32_t bits = groups; bits != 0; bits &= bits - 1)
            for (const uint32_t i : byGroup_[std::countr_zero(bits)]) {
                Entry& e = entries_[i];
                // A destroyed proxy's entry has no group left.
                if ((e.group & groups) == 0 || !box.overlaps(e) || e.seen == query_) continue;
                e.seen = query_;
                callback.process(e.proxy);
            }
        return;
    }
    const auto test = [&](const Entry& e) { callback.process(e.proxy); };
    forEachIn(columns, groups, box, test);
    forEachListed(groups, box, test);
}

} // namespace engine
