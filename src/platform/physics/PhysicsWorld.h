#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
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
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btVector3;

namespace engine {

class BroadphasePairFilter;
class ContactTracker;
class PhysicsQueries;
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
// The step's contacts and trigger overlaps become events through the ContactTracker; rays, sweeps
// and overlaps go to PhysicsQueries once pending colliders are built. A collider that leaves the
// world while it overlaps a trigger (switched off, its object deactivated or destroyed) delivers
// onTriggerLeft to both sides at once, so every enter is matched by one leave.
class PhysicsWorld : public EngineSystem, private TransformWatcher {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void stepPhysics(float step) override;
    void sceneUnloading() override;
    // The query grid against the broadphase's boxes, and the moved-statics list against its flags.
    void validate(std::vector<std::string>& problems) const override;

    // --- queries (see Physics) ---
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                 RaycastHit* hit);
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    LayerMask mask, RaycastHit* hit);
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask);
    bool checkSphere(const Vec3& center, float radius, LayerMask mask);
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
    // The collider's fields were written: the next step compares them with its shape (a static
    // collider's are otherwise compared a few colliders a step, see staticChecksPerStep).
    void lookAgain(Collider& collider);
    // Every writer the engine and the game know of says so (markShapeChanged, a scenario's setField),
    // so the turn is only the safety net for a script that does not, and it is kept small.
    static constexpr size_t staticChecksPerStep = 8;

    static float usableMass(float mass);
    static btVector3 fallbackInertia(float mass);
    // Sets a dynamic body's mass and the inertia of its current shape.
    static void applyMass(const RigidBody& body);

private:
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
    // Keeps collidersOn_ right as a collider joins or leaves this world.
    void noteColliderOn(GameObject& object);
    void forgetColliderOn(Collider& collider);
    // Which per-step list an attached collider is on: statics_ (on its own, not moving) or moving_.
    void followed(Collider& collider);
    static void enlist(std::vector<Collider*>& list, Collider& collider);
    static void unlist(Collider& collider);
    void forgetMove(Collider& collider);
    void checkStaticFields();
    void pullTransforms();

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<BroadphasePairFilter> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;
    // Each object's colliders registered here, in the object's component order: what a move of its
    // transform reports, without looking through all of the object's components.
    std::unordered_map<const GameObject*, std::vector<Collider*>> collidersOn_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> pending_;
    std::vector<Collider*> statics_;
    std::vector<Collider*> moving_;
    std::vector<Collider*> movedStatics_; // what the watcher reported since the last push
    size_t nextStatic_ = 0;               // where checkStaticFields goes on
    std::vector<RigidBody*> dirtyBodies_;
    std::unique_ptr<ContactTracker> contacts_;
    std::unique_ptr<PhysicsQueries> queries_;
    uint64_t layerRevision_ = 0;
    uint64_t stepCount_ = 0;
    int nextBodyId_ = 1;
    float step_ = 0.f;
};

} // namespace engine
