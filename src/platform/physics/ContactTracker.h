#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

#include <LinearMath/btTransform.h>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class btBroadphasePair;
class btCollisionDispatcher;
class btCollisionObject;
class btDiscreteDynamicsWorld;
struct btDispatcherInfo;

namespace engine {

// Which pairs of colliders touch after each physics step, and the events that follow: a trigger
// pair (at least one trigger, and at least one side with a body or marked as a character) enters
// after the first step that ends with the shapes overlapping and leaves after the first that ends
// with them apart (a yes/no shape test at the poses after the step, made again only when a side
// moved). A trigger pair that no hook on either side could act on (no behaviour there has a trigger
// hook, or its class takes only colliders of another tag) is not tested while nothing traces the
// world. Two solid colliders, one of them on a dynamic body, collide when Bullet's contacts first
// show them touching; the contact holds until Bullet drops it, so a resting body does not collide
// again and again. Events go to the running behaviours of each collider's object (and of its body's
// object when that is a parent), only once the whole step is done.
class ContactTracker {
public:
    ContactTracker(btDiscreteDynamicsWorld& world, btCollisionDispatcher& dispatcher)
        : world_(world), dispatcher_(dispatcher) {}

    // Bullet's narrow phase for everything but triggers, whose overlaps are tested after the step.
    static void nearCallbackWithoutTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                            const btDispatcherInfo& info);

    // After step number `step`: notes what touches now and queues the enters, leaves and collisions.
    void collect(uint64_t step);
    // Delivers the queued events. Hooks may switch objects off (their leaves are told at once) but
    // never see a half-done step.
    void deliverEvents();
    // The collider leaves the world; with `deliverExits` its trigger overlaps end with a leave to
    // both sides at once, so every enter is matched by one leave.
    void forgetPairsOf(Collider& collider, bool deliverExits);
    void dropEvents() { events_.clear(); }

private:
    struct PairKey {
        uint64_t a = 0;
        uint64_t b = 0;
        friend bool operator==(const PairKey&, const PairKey&) = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const {
            return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
        }
    };
    struct PairState {
        Ref<Collider> a;
        Ref<Collider> b;
        bool trigger = false;
        bool eligible = false; // events are due for this pair at all
        bool touching = false;
        uint8_t announced = 0; // whose enter was delivered: 1 a's side, 2 b's side
        uint64_t serial = 0;
        uint64_t seenStep = 0;
        float distance = 0.f; // the deepest contact this step
        Vec3 point{0.f};
        Vec3 normal{0.f}; // towards a
    };
    struct Overlap {
        Collider* a;
        Collider* b;
    };
    // What a trigger pair's last overlap test saw of one side, to tell whether it moved since.
    struct TriggerSide {
        ObjectId owner;
        int revision = -1;
        btTransform placement;
        bool same(const TriggerSide& other) const;
    };
    struct TriggerPairTest {
        TriggerSide first;
        TriggerSide second;
        uint64_t seenStep = 0;
        // Whether a hook could hear the pair, as of this receiver revision and tracing state.
        bool heard = false;
        bool traced = false;
        uint64_t receiverRevision = 0;
        std::vector<Overlap> overlaps;
    };
    struct ObjectPairHash {
        size_t operator()(const std::pair<const btCollisionObject*, const btCollisionObject*>& k) const {
            return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
        }
    };
    enum class EventKind { TriggerEnter, TriggerLeave, Collision };
    struct PendingEvent {
        EventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        PairKey key;
        uint64_t serial = 0;
        uint8_t sides = 3; // a leave goes to the sides that heard the enter
        Vec3 point{0.f};
        Vec3 normal{0.f}; // towards a
        Vec3 velocityA{0.f};
        Vec3 velocityB{0.f};
    };

    void collectManifolds();
    void testTriggerPairs();
    void queueChanges();
    static TriggerSide sideOf(const btCollisionObject& object);
    // Whether a trigger hook of a behaviour that would be told of the pair can act on it.
    static bool canBeHeard(const btCollisionObject& first, const btCollisionObject& second);
    // Refreshes test.heard when receivers or tracing changed; true when it changed.
    static bool rehear(TriggerPairTest& test, const btCollisionObject& first,
                       const btCollisionObject& second);
    // The colliders of two Bullet objects whose shapes overlap; false if a shape is not convex.
    static bool findOverlaps(const btCollisionObject& first, const btCollisionObject& second,
                             std::vector<Overlap>& found);
    void contactOverlaps(btCollisionObject& first, btCollisionObject& second, std::vector<Overlap>& found);
    void deliver(const PendingEvent& event);
    void notify(Collider& self, Collider& other, const PendingEvent& event, bool selfIsA);
    static PairKey keyOf(const Collider& a, const Collider& b);
    void notePair(Collider* a, Collider* b, float distance, const Vec3& point, Vec3 normal);

    btDiscreteDynamicsWorld& world_;
    btCollisionDispatcher& dispatcher_;
    std::unordered_map<PairKey, PairState, PairHash> pairs_;
    std::unordered_map<std::pair<const btCollisionObject*, const btCollisionObject*>, TriggerPairTest,
                       ObjectPairHash>
        triggerTests_;
    std::vector<PendingEvent> events_;
    // The receivers of the events being delivered, a stack shared by nested deliveries.
    std::vector<Ref<Behaviour>> receivers_;
    uint64_t step_ = 0;
    uint64_t pairSerial_ = 0;
};

} // namespace engine
