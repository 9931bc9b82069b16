/*
 * Turns Bullet's solid contacts and trigger overlaps into collision, enter and leave hooks on
 * behaviours. Once a step, collect() notes what touches through notePair() into pairs_, one entry
 * per pair of colliders, then compares that with the step before and queues the changes in
 * events_. deliverEvents() runs the hooks and so has to follow collect(); an enter or contact is
 * checked against pairs_ again just before it is told, because an earlier hook may have ended the
 * pair. forgetPairsOf() drops a collider's pairs and, when asked, tells their leaves at once.
 * Overlap results for triggers are kept in triggerTests_ between steps.
 */
#include "platform/physics/ContactTracker.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderLookup.h"
#include "platform/physics/Collision.h"
#include "platform/physics/CollisionRole.h"
#include "platform/physics/PrimitiveOverlap.h"
#include "platform/physics/RigidBody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

namespace engine {
namespace {

// Packs an id into one ordered number, index in the high half and generation in the low: index 1,
// generation 2 gives 4294967298. Ids that share an index but differ in generation stay apart.
uint64_t idBits(ObjectId id) {
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// Asked right before each hook, not when the event is queued, so a behaviour that an earlier hook
// switched off is passed over.
bool canReceive(const Behaviour& b) {
    return b.isActiveAndEnabled() && b.gameObject().isLive() && b.gameObject().activeInHierarchy();
}

// Calls `visit(shape, placement)` for each shape of a Bullet object: the children of a compound (a
// body's parts), else its one shape.
template <class F> void forEachLeaf(const btCollisionObject& object, F&& visit) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape) return;
    if (!shape->isCompound()) {
        visit(*shape, object.getWorldTransform());
        return;
    }
    // Goes down one level only: a compound inside a compound would be visited as a single shape.
    // The child's transform is relative to the object, hence the product.
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        visit(*compound->getChildShape(i), object.getWorldTransform() * compound->getChildTransform(i));
}

// Whether two convex shapes overlap: the distance of their cores (GJK alone, no penetration depth)
// against their margins. GJK gives up only when the cores touch, which counts as overlapping too.
bool convexOverlap(const btConvexShape& a, const btTransform& at, const btConvexShape& b,
                   const btTransform& bt) {
    // A sphere against a sphere, a box or a capsule is the same test in closed form.
    if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        if (const auto overlap = PrimitiveOverlap::sphereOverlaps(at.getOrigin(), a.getMargin(), b, bt))
            return *overlap;
    if (b.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        if (const auto overlap = PrimitiveOverlap::sphereOverlaps(bt.getOrigin(), b.getMargin(), a, at))
            return *overlap;
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, at, &b, bt, bt.getOrigin() - at.getOrigin(), result)) return true;
    // The distance is between the cores, so the margins are added back. With margins of 0.04 each,
    // cores 0.07 apart overlap (0.07 <= 0.08) and cores 0.09 apart do not.
    return result.distance <= a.getMargin() + b.getMargin();
}

// The user pointer is a void pointer, so it has to be cast to the type that was stored before it
// goes up to Object; casting straight to Object could give a wrong address. Without an owner the
// result is a default id.
ObjectId ownerOf(const btCollisionObject& object) {
    // A collider's own object points at the collider, a body's at the body.
    const auto* owner = static_cast<const Object*>(
        object.getInternalType() == btCollisionObject::CO_RIGID_BODY
            ? static_cast<const Object*>(static_cast<const RigidBody*>(object.getUserPointer()))
            : static_cast<const Object*>(static_cast<const Collider*>(object.getUserPointer())));
    return owner ? owner->objectId() : ObjectId{};
}

// Whether a trigger hook on `object` (or the body `self` belongs to) could act on `other`.
bool hears(const Collider& self, const Collider& other) {
    // Looks at the hooks a component's class has and the tag it wants, not at whether the
    // component is enabled; canReceive() settles that at delivery.
    auto listens = [&](const GameObject& object) {
        for (const auto& component : object.components()) {
            const ClassInfo& type = component->classInfo();
            if ((type.hooks & HookTrigger) &&
                (type.triggerTag.empty() || other.gameObject().compareTag(type.triggerTag)))
                return true;
        }
        return false;
    };
    if (listens(self.gameObject())) return true;
    const RigidBody* body = self.attachedRigidBody();
    // The body's object is asked only when it is a different one. notify() gathers receivers from
    // the same two objects, so the two must change together, or pairs that have a receiver would
    // be skipped as unheard.
    return body && &body->gameObject() != &self.gameObject() && listens(body->gameObject());
}

// Compares exactly, without a tolerance: a resting object keeps the same numbers, and the smallest
// move has to lead to a new test.
bool samePlacement(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

} // namespace

void ContactTracker::nearCallbackWithoutTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                                 const btDispatcherInfo& info) {
    const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // One trigger in the pair is enough to skip the narrow phase, so no manifold is made for it
    // here. The pair stays in the broadphase cache, where testTriggerPairs() finds it.
    if ((object0->getUserIndex() | object1->getUserIndex()) & roleTrigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Puts the smaller id first, so that (a, b) and (b, a) share one entry in pairs_.
ContactTracker::PairKey ContactTracker::keyOf(const Collider& a, const Collider& b) {
    const uint64_t ka = idBits(a.objectId());
    const uint64_t kb = idBits(b.objectId());
    return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

// Records one touch of a pair for the current step. It may be called several times a step for the
// same pair, for instance when colliders share several manifolds; the deepest touch is kept.
void ContactTracker::notePair(Collider* a, Collider* b, float distance, const Vec3& point, Vec3 normal) {
    const PairKey key = keyOf(*a, *b);
    // Brings the colliders into the key's order. The normal points towards a, so it has to turn
    // round with the swap; notify() relies on that direction.
    if (key.a != idBits(a->objectId())) {
        std::swap(a, b);
        normal = -normal;
    }
    PairState& state = pairs_[key];
    // Serial 0 marks an entry that pairs_[key] has just created. Whether the pair is a trigger
    // pair and whether it may raise events is settled here and holds for the entry's life. A pair
    // that ends and begins again gets a new serial, which tells its events from the old ones.
    if (state.serial == 0) {
        state.a = Ref<Collider>(a);
        state.b = Ref<Collider>(b);
        state.trigger = a->isTrigger || b->isTrigger;
        const bool bodyA = a->body_ || a->isCharacter;
        const bool bodyB = b->body_ || b->isCharacter;
        const bool dynamicA = a->body_ && !a->body_->applied_.isKinematic;
        const bool dynamicB = b->body_ && !b->body_->applied_.isKinematic;
        // A trigger needs a body or character on either side, kinematic or not; a solid pair needs
        // a dynamic body. A kinematic body against a static wall therefore raises no collision.
        state.eligible = state.trigger ? bodyA || bodyB : dynamicA || dynamicB;
        state.serial = ++pairSerial_;
    }
    // The first touch of a step replaces the last step's values even if it is shallower; after
    // that only a deeper one does. Distances 0.01 and then -0.02 within a step leave -0.02.
    if (state.seenStep != step_ || distance < state.distance) {
        state.seenStep = step_;
        state.distance = distance;
        state.point = point;
        state.normal = normal;
    }
}

ContactTracker::TriggerSide ContactTracker::sideOf(const btCollisionObject& object) {
    return {ownerOf(object), object.getUpdateRevisionInternal(), object.getWorldTransform()};
}

// The owner is compared because triggerTests_ is keyed by address, and a new Bullet object may
// take the address of a freed one. The placement is compared besides the revision because a move
// need not raise the revision.
bool ContactTracker::TriggerSide::same(const TriggerSide& other) const {
    return owner == other.owner && revision == other.revision && samePlacement(placement, other.placement);
}

bool ContactTracker::canBeHeard(const btCollisionObject& first, const btCollisionObject& second) {
    bool heard = false;
    forEachLeaf(first, [&](const btCollisionShape& shapeA, const btTransform&) {
        const auto* a = static_cast<const Collider*>(shapeA.getUserPointer());
        // forEachLeaf() cannot be stopped early, so once a listener is found the remaining visits
        // return at once.
        if (!a || heard) return;
        forEachLeaf(second, [&](const btCollisionShape& shapeB, const btTransform&) {
            const auto* b = static_cast<const Collider*>(shapeB.getUserPointer());
            if (b && !heard) heard = hears(*a, *b) || hears(*b, *a);
        });
    });
    return heard;
}

// Refreshes test.heard and returns whether the overlaps must be found afresh. The answer is reused
// while tracing and the receiver revision are unchanged. A pair that becomes heard needs a new
// test, since its sides and overlaps were not kept up while it was unheard.
bool ContactTracker::rehear(TriggerPairTest& test, const btCollisionObject& first,
                            const btCollisionObject& second) {
    const bool traced = Trace::on();
    const uint64_t revision = GameObject::receiverRevision();
    if (test.seenStep != 0 && test.traced == traced && test.receiverRevision == revision) return false;
    const bool was = test.heard;
    test.traced = traced;
    test.receiverRevision = revision;
    // What a trace records is all of the pairs' events.
    test.heard = traced || canBeHeard(first, second);
    return test.seenStep == 0 || was != test.heard;
}

// Adds the overlapping collider pairs of two objects to `found`. Returns false as soon as a shape
// that is not convex was met; `found` may then be incomplete, and the caller has to clear it and
// use contactOverlaps().
bool ContactTracker::findOverlaps(const btCollisionObject& first, const btCollisionObject& second,
                                  std::vector<Overlap>& found) {
    bool convex = true;
    forEachLeaf(first, [&](const btCollisionShape& shapeA, const btTransform& at) {
        auto* a = static_cast<Collider*>(shapeA.getUserPointer());
        if (!a) return;
        btVector3 lowA, highA;
        shapeA.getAabb(at, lowA, highA);
        forEachLeaf(second, [&](const btCollisionShape& shapeB, const btTransform& bt) {
            auto* b = static_cast<Collider*>(shapeB.getUserPointer());
            if (!b || a == b) return;
            if (!shapeA.isConvex() || !shapeB.isConvex()) {
                convex = false;
                return;
            }
            btVector3 lowB, highB;
            shapeB.getAabb(bt, lowB, highB);
            // The cheap box test spares distant parts of a compound the GJK run.
            if (!TestAabbAgainstAabb2(lowA, highA, lowB, highB)) return;
            if (convexOverlap(static_cast<const btConvexShape&>(shapeA), at,
                              static_cast<const btConvexShape&>(shapeB), bt))
                found.push_back({a, b});
        });
    });
    return convex;
}

void ContactTracker::contactOverlaps(btCollisionObject& first, btCollisionObject& second,
                                     std::vector<Overlap>& found) {
    // A triangle mesh on one side: Bullet's own contact test, which knows concave shapes.
    struct Contacts : btCollisionWorld::ContactResultCallback {
        explicit Contacts(std::vector<Overlap>& into) : found(into) {}
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                                 int index0, const btCollisionObjectWrapper* wrap1, int,
                                 int index1) override {
            // Bullet also reports points that are still slightly apart; a positive distance is no
            // overlap.
            if (point.getDistance() > 0.f) return 0;
            Collider* a = colliderIn(wrap0, index0);
            Collider* b = colliderIn(wrap1, index1);
            // Several contact points can add the same pair more than once. That does no harm, as
            // notePair() merges them by key.
            if (a && b && a != b) found.push_back({a, b});
            return 0;
        }
        std::vector<Overlap>& found;
    } contacts(found);
    world_.contactPairTest(&first, &second, contacts);
}

// The order matters: step_ marks what is noted as seen in this step, and queueChanges() ends and
// erases whatever neither of the two calls before it has noted.
void ContactTracker::collect(uint64_t step) {
    step_ = step;
    collectManifolds();
    testTriggerPairs();
    queueChanges();
}

void ContactTracker::collectManifolds() {
    // Solid pairs: the contacts Bullet kept for the solver.
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        // A manifold can outlive its contact points. Skipping an empty one leaves the pair
        // unnoted, which is how a solid contact ends.
        if (contacts == 0) continue;
        const btManifoldPoint& first = manifold->getContactPoint(0);
        Collider* a = colliderOf(manifold->getBody0(), first.m_index0);
        Collider* b = colliderOf(manifold->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
        // With distances 0.01, -0.03 and -0.02 the second point is chosen, the one that presses in
        // furthest.
        int deepest = 0;
        for (int p = 1; p < contacts; ++p)
            if (manifold->getContactPoint(p).getDistance() < manifold->getContactPoint(deepest).getDistance())
                deepest = p;
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        // Bullet's normal is on body 1 and points towards body 0.
        notePair(a, b, point.getDistance(),
                 fromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f),
                 fromBullet(point.m_normalWorldOnB));
    }
}

void ContactTracker::testTriggerPairs() {
    // Every candidate pair of the broadphase with a trigger in it gets a yes/no overlap test at the
    // poses after the step, unless neither side has moved (or changed shape) since its last test; a
    // pair of sleeping bodies and static triggers is not tested again at all.
    const uint64_t step = step_;
    const btBroadphasePairArray& candidates = world_.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < candidates.size(); ++i) {
        auto* object0 = static_cast<btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
        if (!((object0->getUserIndex() | object1->getUserIndex()) & roleTrigger)) continue;
        // The broadphase may hold the two in either order; sorting by address gives the pair one
        // entry in the cache.
        if (object1 < object0) std::swap(object0, object1);
        TriggerPairTest& test = triggerTests_[{object0, object1}];
        const bool hearingChanged = rehear(test, *object0, *object1);
        if (!test.heard) {
            // An unheard pair is still marked as seen, or it would be erased below and its hearing
            // worked out again at the next step.
            test.seenStep = step;
            continue;
        }
        const TriggerSide first = sideOf(*object0);
        const TriggerSide second = sideOf(*object1);
        // The sides are stored along with the result, so the next step compares against the poses
        // this result belongs to.
        if (hearingChanged || !test.first.same(first) || !test.second.same(second)) {
            test.first = first;
            test.second = second;
            test.overlaps.clear();
            if (!findOverlaps(*object0, *object1, test.overlaps)) {
                test.overlaps.clear();
                contactOverlaps(*object0, *object1, test.overlaps);
            }
        }
        // A cached overlap is noted again in each step, because queueChanges() takes a pair that
        // was not noted as ended. The zero distance counts as touching.
        test.seenStep = step;
        for (const Overlap& overlap : test.overlaps)
            notePair(overlap.a, overlap.b, 0.f, Vec3(0.f), Vec3(0.f));
    }
    // Pairs the broadphase no longer has are forgotten.
    std::erase_if(triggerTests_, [step](const auto& entry) { return entry.second.seenStep != step; });
}

void ContactTracker::queueChanges() {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        PairState& s = it->second;
        const bool seen = s.seenStep == step_;
        // Solid contacts hold until Bullet drops the contact, so resting bodies do not flicker;
        // trigger overlaps end as soon as the shapes are apart.
        const bool touching = seen && (s.distance <= 0.f || (!s.trigger && s.touching));
        if (touching && !s.touching) {
            s.touching = true;
            if (s.eligible) {
                PendingEvent event{s.trigger ? EventKind::TriggerEnter : EventKind::Collision, s.a, s.b,
                                   it->first, s.serial};
                event.point = s.point;
                event.normal = s.normal;
                // The velocities are copied into the event, so a hook that runs earlier in the
                // delivery cannot alter what a later receiver is told. velocityBefore_ is used
                // because the solver has already changed the current velocity.
                if (Collider* a = s.a.get(); a && a->body_) event.velocityA = a->body_->velocityBefore_;
                if (Collider* b = s.b.get(); b && b->body_) event.velocityB = b->body_->velocityBefore_;
                events_.push_back(event);
            }
        } else if (!touching && s.touching) {
            s.touching = false;
            // A leave goes only to sides that were told of the enter: bit 1 for a, bit 2 for b.
            // Solid pairs end without an event.
            if (s.eligible && s.trigger && s.announced) {
                PendingEvent event{EventKind::TriggerLeave, s.a, s.b, it->first, s.serial};
                event.sides = s.announced;
                events_.push_back(event);
            }
            s.announced = 0;
        }
        // An entry not seen in this step is erased; a leave queued for it carries its own copy of
        // what it needs.
        if (seen)
            ++it;
        else
            it = pairs_.erase(it);
    }
}

void ContactTracker::deliverEvents() {
    // The event is copied and the size read again on each turn, so events_ may grow while hooks
    // run.
    for (size_t i = 0; i < events_.size(); ++i) {
        const PendingEvent event = events_[i];
        deliver(event);
    }
    events_.clear();
}

void ContactTracker::deliver(const PendingEvent& event) {
    const bool leave = event.kind == EventKind::TriggerLeave;
    // An enter or contact whose pair has ended since (a hook switched a side off) is not told.
    auto current = [&]() -> PairState* {
        const auto it = pairs_.find(event.key);
        return it != pairs_.end() && it->second.serial == event.serial && it->second.touching ? &it->second
                                                                                              : nullptr;
    };
    for (const bool sideA : {true, false}) {
        // Both handles are resolved again for the second side, as the first side's hook may have
        // destroyed either collider.
        Collider* a = event.a.get();
        Collider* b = event.b.get();
        if (!a || !b) return;
        if (leave) {
            if (!(event.sides & (sideA ? 1 : 2))) continue;
        } else {
            PairState* state = current();
            if (!state) return;
            // Marked before the hook runs. If a's enter hook makes the pair be forgotten, a can
            // then be given its leave, while b, whose turn has not come, hears neither.
            state->announced |= sideA ? 1 : 2;
        }
        if (sideA)
            notify(*a, *b, event, true);
        else
            notify(*b, *a, event, false);
    }
}

void ContactTracker::notify(Collider& self, Collider& other, const PendingEvent& event, bool selfIsA) {
    if (Trace::on())
        Trace::record(event.kind == EventKind::Collision      ? "collision"
                      : event.kind == EventKind::TriggerEnter ? "triggerEnter"
                                                              : "triggerLeave",
                      &self.gameObject(), self.classInfo().name, &other.gameObject());
    const Ref<Collider> otherHandle(other);
    // Noted first, as hooks may add or destroy components; a hook's own events stack above these.
    const size_t first = receivers_.size();
    // Cuts the shared stack back to its former height on any way out, including the early return
    // when the other collider is gone.
    struct Unwind {
        std::vector<Ref<Behaviour>>& receivers;
        size_t size;
        ~Unwind() { receivers.erase(receivers.begin() + static_cast<std::ptrdiff_t>(size), receivers.end()); }
    } unwind{receivers_, first};
    auto gather = [&](const GameObject& object) {
        for (const auto& component : object.components())
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
                receivers_.emplace_back(behaviour);
    };
    gather(self.gameObject());
    // When the body sits on the collider's own object, gathering twice would call each hook twice.
    if (RigidBody* body = self.attachedRigidBody(); body && &body->gameObject() != &self.gameObject())
        gather(body->gameObject());

    // The end is fixed before hooks run. A nested notify() puts its receivers above it and removes
    // them again, and since the vector may reallocate meanwhile, the loop goes by index and
    // resolves each handle afresh.
    const size_t end = receivers_.size();
    for (size_t i = first; i < end; ++i) {
        Behaviour* receiver = receivers_[i].get();
        Collider* o = otherHandle.get();
        if (!o) return;
        if (!receiver || !canReceive(*receiver)) continue;
        switch (event.kind) {
        case EventKind::TriggerEnter:
            World::guard(*receiver, "onTriggerEntered", [&] { receiver->onTriggerEntered(*o); });
            break;
        case EventKind::TriggerLeave:
            World::guard(*receiver, "onTriggerLeft", [&] { receiver->onTriggerLeft(*o); });
            break;
        case EventKind::Collision: {
            Collision collision;
            collision.collider = o;
            collision.gameObject = &o->gameObject();
            collision.rigidBody = o->attachedRigidBody();
            collision.point = event.point;
            // The stored normal points towards a, so b gets it reversed. The velocity swaps
            // likewise: with a falling at (0, -5, 0) onto a still b, a is told (0, 5, 0) and b (0,
            // -5, 0).
            collision.normal = selfIsA ? event.normal : -event.normal;
            collision.relativeVelocity =
                selfIsA ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
            World::guard(*receiver, "onCollision", [&] { receiver->onCollision(collision); });
            break;
        }
        }
    }
}

// Removes the collider's pairs at once. Enters and contacts still queued for them are then dropped
// by deliver(), which no longer finds the entry. For leaves to be told, both colliders must still
// resolve through their handles.
void ContactTracker::forgetPairsOf(Collider& collider, bool deliverExits) {
    const uint64_t id = idBits(collider.objectId());
    std::vector<PendingEvent> leaves;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a != id && it->first.b != id) {
            ++it;
            continue;
        }
        const PairState& s = it->second;
        if (deliverExits && s.trigger && s.eligible && s.touching && s.announced) {
            PendingEvent event{EventKind::TriggerLeave, s.a, s.b, it->first, s.serial};
            event.sides = s.announced;
            leaves.push_back(event);
        }
        it = pairs_.erase(it);
    }
    // Told only after the loop, because a hook may change pairs_ and invalidate the iterator. A
    // leave does not look its pair up, so the erased entry is not missed.
    for (const PendingEvent& event : leaves)
        deliver(event);
}

} // namespace engine
