#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TransformWatcher.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <LinearMath/btTransform.h>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
struct btCollisionObjectWrapper;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btVector3;

namespace engine {

class RigidBody;
class World;

// One world's Bullet simulation: the colliders and bodies that are switched on and active, stepped
// once per physics step after the behaviours' onPhysicsStep.
//
// A step: transforms that scripts moved are pushed to Bullet (static and kinematic colliders
// whenever their pose changed; a dynamic body when its transform no longer holds the pose physics
// wrote, i.e. it was teleported), Bullet steps by exactly the physics step, the dynamic bodies'
// poses are written back, and only then the step's trigger and collision events are delivered.
//
// Events: a trigger pair (at least one trigger, and at least one side with a body or marked as a
// character) gets onTriggerEntered after the first step that ends with the shapes overlapping and
// onTriggerLeft after the first that ends with them apart (an exact shape test at the poses after
// the step). Two solid colliders, one of them on a dynamic body, get onCollision when Bullet's
// contacts first show them touching; the contact holds until Bullet drops it, so a resting body
// does not collide again and again. Events go to the running behaviours of each collider's object
// (and of its body's object when that is a parent). A collider that leaves the world while it
// overlaps a trigger (switched off, its object deactivated or destroyed) delivers onTriggerLeft to
// both sides at once, so every enter is matched by one leave.
class PhysicsWorld : public EngineSystem, private TransformWatcher {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void stepPhysics(float step) override;
    void sceneUnloading() override;

    // --- queries (see Physics) ---
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                 RaycastHit* hit);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    LayerMask mask, RaycastHit* hit);
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask);
    void syncTransforms();

    uint64_t stepCount() const { return stepCount_; }
    size_t colliderCount() const { return colliders_.size(); }
    size_t bodyCount() const { return bodies_.size(); }
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }

    // --- registration, called by the components as they are switched on and off ---
    void addCollider(Collider& collider);
    // `deliverExits`: announce the end of its trigger overlaps (not while unloading or destroying).
    void removeCollider(Collider& collider, bool deliverExits);
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    // The body's settings changed: it is rebuilt before the next step or query.
    void markBodyDirty(RigidBody& body);

    static float usableMass(float mass);
    static btVector3 fallbackInertia(float mass);
    // Sets a dynamic body's mass and the inertia of its current shape.
    static void applyMass(const RigidBody& body);

private:
    class PairFilter;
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

    // Builds and places pending colliders, rebuilds changed bodies, refilters after layer edits.
    void applyStructureChanges();
    void attachCollider(Collider& collider);
    void detachCollider(Collider& collider);
    void queueCollider(Collider& collider);
    void rebuildBody(RigidBody& body);
    void takeBodyOut(RigidBody& body);
    RigidBody* findBody(const Collider& collider) const;
    // Pushes what scripts moved; with `stepping`, also notes what the step's events need.
    void pushTransforms(bool stepping);
    // One collider's pose to Bullet, or a rebuild when its fields, scale or parents changed.
    void syncCollider(Collider& collider);
    static bool fieldsEdited(const Collider& collider);
    // A watched object moved: its static colliders are looked at in the next push.
    void transformMoved(Transform& transform) override;
    void stopWatching(GameObject& object);
    void pullTransforms();
    void collectContacts();
    void testTriggerPairs();
    static TriggerSide sideOf(const btCollisionObject& object);
    // The colliders of two Bullet objects whose shapes overlap; false if a shape is not convex.
    static bool findOverlaps(const btCollisionObject& first, const btCollisionObject& second,
                             std::vector<Overlap>& found);
    void contactOverlaps(btCollisionObject& first, btCollisionObject& second, std::vector<Overlap>& found);
    void deliverEvents();
    void deliver(const PendingEvent& event);
    void notify(Collider& self, Collider& other, const PendingEvent& event, bool selfIsA);
    void forgetPairsOf(Collider& collider, bool deliverExits);
    static PairKey keyOf(const Collider& a, const Collider& b);
    void notePair(Collider* a, Collider* b, float distance, const Vec3& point, Vec3 normal);
    static Collider* colliderOf(const btCollisionObject* object, int childIndex);
    static Collider* colliderIn(const btCollisionObjectWrapper* wrap, int childIndex);
    static bool fillHit(const btCollisionObject* object, int childIndex, const btVector3& point,
                        const btVector3& normal, float distance, RaycastHit* hit);

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> pending_;
    std::vector<RigidBody*> dirtyBodies_;
    std::unordered_map<PairKey, PairState, PairHash> pairs_;
    std::unordered_map<std::pair<const btCollisionObject*, const btCollisionObject*>, TriggerPairTest,
                       ObjectPairHash>
        triggerTests_;
    std::vector<PendingEvent> events_;
    uint64_t layerRevision_ = 0;
    uint64_t stepCount_ = 0;
    uint64_t pairSerial_ = 0;
    int nextBodyId_ = 1;
    float step_ = 0.f;
};

} // namespace engine
