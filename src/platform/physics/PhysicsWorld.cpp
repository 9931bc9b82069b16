/*
 * Keeps a Bullet world in step with the colliders and rigid bodies of the game objects. Components
 * register here, and changes to them are not applied on the spot: a collider goes on the pending
 * list, and a body is taken out of Bullet and goes on the dirty list, until applyStructureChanges
 * builds both. A step then pushes transforms into Bullet, simulates, pulls the dynamic bodies'
 * poses back, and collects and delivers contacts. Solid colliders that can join a body become
 * parts of its shape; the others get a collision object of their own, static or kinematic. Queries
 * run after the queued changes are built.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/physics/BroadphasePairFilter.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CollisionRole.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/GridIndexedBroadphase.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SteppedDynamicsWorld.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace engine {
namespace {

// Takes `item` out of `list` at once by moving the last entry into its place; `slot` is where each
// entry keeps its own index in the list.
template <class T> void swapOut(std::vector<T*>& list, T& item, size_t T::*slot) {
    // If `item` is itself the last entry, it is written over itself and then popped, so that case
    // needs no branch. The order of the list is not kept, so a loop that removes as it goes must
    // look at the same index again.
    T* last = list.back();
    list[item.*slot] = last;
    last->*slot = item.*slot;
    list.pop_back();
}

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// The transform's world pose, as it keeps it.
Pose poseOf(const GameObject& object) {
    const Transform& t = object.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

// A digest of the chain of parents, to notice re-parenting anywhere above.
uint64_t lineageOf(const GameObject& object) {
    // An object without a parent gives 0. Each level mixes the parent's address into the digest of
    // the levels above and then multiplies, so the order of the ancestors counts as well as which
    // they are.
    const GameObject* parent = object.parent();
    if (!parent) return 0;
    return (lineageOf(*parent) ^ reinterpret_cast<uintptr_t>(parent)) * 0x9E3779B97F4A7C15ull;
}

// The centre is scaled, then rotated, then moved: position (1,0,0), scale 2, no rotation and
// centre (0,1,0) give an origin of (1,2,0). The scale does not reach the transform otherwise; it
// is built into the shape.
btTransform placementOf(const Pose& pose, const Vec3& center) {
    return toBullet(pose.position + pose.rotation * (pose.scale * center), pose.rotation);
}

// Each layer is one bit, so layer 3 gives 8. The index wraps at 32, which keeps the shift within
// the width of the integer: layer 33 gives the same bit as layer 1.
int groupOf(int layer) {
    return static_cast<int>(1u << (layer & 31));
}
int maskOf(int layer) {
    return static_cast<int>(Physics::collisionMask(layer));
}

// Bullet scales velocity by (1 - d)^dt each step; this d gives the usual 1 / (1 + drag dt).
float dampingFor(float drag, float step) {
    // With drag 1 and a step of 0.02, 1.02^-50 is about 0.372, so d is about 0.628; Bullet's (1 -
    // d)^0.02 then gives back 1 / 1.02. The result depends on the step, so it must be worked out
    // again when the step changes.
    if (drag <= 0.f || step <= 0.f) return 0.f;
    return std::clamp(1.f - std::pow(1.f + drag * step, -1.f / step), 0.f, 1.f);
}

// An object counts as being under itself, so a body also claims the colliders on its own object.
bool isUnder(const GameObject& object, const GameObject& root) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// The root of the hierarchy decides for everything below it; a flag on a child is not looked at.
bool survivesLoads(const GameObject& object) {
    const GameObject* root = &object;
    while (root->parent())
        root = root->parent();
    return root->survivesLoads();
}

// Wakes the dynamic bodies whose bounds touch the object's, before it leaves or moves: a body asleep
// on it would otherwise hang in the air.
void wakeAround(btCollisionWorld& world, const btCollisionObject& object) {
    // The bounds come from the broadphase proxy, which exists only while the object is in the
    // world. Callers must therefore wake before they remove; afterwards this does nothing.
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* other) override {
            auto* target = static_cast<btCollisionObject*>(other->m_clientObject);
            if (!target->isStaticOrKinematicObject() && target->getActivationState() == ISLAND_SLEEPING)
                target->activate(true);
            return true;
        }
    } waker;
    // Straight through the tree: this runs between changes (a scene unloading wakes around every
    // collider it takes out), and the grid would be filed again for each.
    static_cast<btDbvtBroadphase*>(world.getBroadphase())
        ->btDbvtBroadphase::aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

} // namespace

// Appends a line for each broken rule and changes nothing. Each collider on the moved list carries
// its mark, and each collider listed under an object is registered here and sits on that object.
void PhysicsWorld::validate(std::vector<std::string>& problems) const {
    static_cast<const GridIndexedBroadphase&>(*broadphase_).validate(problems);
    for (const Collider* c : movedStatics_)
        if (!c->moved_) problems.push_back("a collider on the moved list is not marked as moved");
    size_t listed = 0;
    for (const auto& [object, on] : collidersOn_) {
        listed += on.size();
        for (const Collider* c : on)
            if (c->physics_ != this || &c->gameObject() != object)
                problems.push_back("a collider is listed on an object it is not registered on");
    }
    // Comparing the totals catches what the loop cannot see: a registered collider that is listed
    // under no object.
    if (listed != colliders_.size())
        problems.push_back("the colliders listed by object are not the registered ones");
}

PhysicsWorld::PhysicsWorld(World&) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    dispatcher_->setNearCallback(&ContactTracker::nearCallbackWithoutTriggers);
    auto broadphase = std::make_unique<GridIndexedBroadphase>();
    // The reference is taken before ownership moves to the base pointer, because the queries need
    // the grid's own type. The object stays where it is on the heap, so the reference remains
    // good.
    GridIndexedBroadphase& grid = *broadphase;
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter_ = std::make_unique<BroadphasePairFilter>();
    world_ = std::make_unique<SteppedDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    configuration_.get());
    world_->setGravity(toBullet(Physics::gravity()));
    // Static colliders keep their bounds from step to step; whatever moves updates its own.
    world_->setForceUpdateAllAabbs(false);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Starting from the current revision keeps the first applyStructureChanges from rebuilding
    // everything for nothing.
    layerRevision_ = Physics::layerRevision();
    contacts_ = std::make_unique<ContactTracker>(*world_, *dispatcher_);
    queries_ = std::make_unique<PhysicsQueries>(*world_, grid);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders go before bodies, so that removeBody finds none left to detach and queue again.
    // Taking the last entry each time keeps the swap in the registry trivial.
    while (!colliders_.empty())
        removeCollider(*colliders_.back(), false);
    while (!bodies_.empty())
        removeBody(*bodies_.back());
}

// Bullet takes a mass of zero to mean an immovable body, so a dynamic body gets at least 0.0001.
float PhysicsWorld::usableMass(float mass) {
    return std::max(mass, 1e-4f);
}

// Uses 2/5 m r² with r² = 0.25, the same about each axis: a mass of 2 gives 0.2.
btVector3 PhysicsWorld::fallbackInertia(float mass) {
    // A solid ball of radius 0.5, for a body that has no solid shape.
    const float i = 0.4f * mass * 0.25f;
    return btVector3(i, i, i);
}

// The body's shape must be set already, since the inertia is computed from it. The empty shape is
// passed over and leaves the fallback in place. `applied_` keeps the mass as the field has it, not
// the clamped one.
void PhysicsWorld::applyMass(const RigidBody& body) {
    btRigidBody& rb = *body.body_;
    const float m = usableMass(body.mass);
    btVector3 inertia = fallbackInertia(m);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (shape && shape != body.empty_.get()) shape->calculateLocalInertia(m, inertia);
    rb.setMassProps(m, inertia);
    // setMassProps changes only the inertia in the body's own axes; the world-space tensor has to
    // be derived from it again.
    rb.updateInertiaTensor();
    body.applied_.mass = body.mass;
}

// --- registration ---

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.physics_) return;
    // The owner is set first because both noteColliderOn and queueCollider pass over a collider
    // that does not belong to this world.
    collider.physics_ = this;
    collider.registryIndex_ = colliders_.size();
    colliders_.push_back(&collider);
    noteColliderOn(collider.gameObject());
    queueCollider(collider);
}

// Builds the object's list afresh from its components, so calling it again cannot list a collider
// twice. An object with no registered collider has no entry at all.
void PhysicsWorld::noteColliderOn(GameObject& object) {
    std::vector<Collider*>& on = collidersOn_[&object];
    on.clear();
    for (const auto& component : object.components())
        if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->physics_ == this) on.push_back(c);
    if (on.empty()) collidersOn_.erase(&object);
}

void PhysicsWorld::forgetColliderOn(Collider& collider) {
    // Not through the object's components: those may be halfway through their destruction.
    const auto found = collidersOn_.find(&collider.gameObject());
    if (found == collidersOn_.end()) return;
    std::erase(found->second, &collider);
    if (found->second.empty()) collidersOn_.erase(found);
}

// `deliverExits` is handed on to the contact tracker, for the pairs this collider was part of. A
// collider that is not registered here is ignored.
void PhysicsWorld::removeCollider(Collider& collider, bool deliverExits) {
    if (collider.physics_ != this) return;
    detachCollider(collider);
    forgetMove(collider);
    if (collider.pending_) {
        std::erase(pending_, &collider);
        collider.pending_ = false;
    }
    // The collider must leave the registry before stopWatching searches it, or it would find this
    // very collider and keep the watcher.
    swapOut(colliders_, collider, &Collider::registryIndex_);
    collider.physics_ = nullptr;
    forgetColliderOn(collider);
    stopWatching(collider.gameObject());
    contacts_->forgetPairsOf(collider, deliverExits);
}

// One watcher serves all the colliders on an object, so it is dropped only when the last of them
// has gone. A watcher that is not this world is left alone.
void PhysicsWorld::stopWatching(GameObject& object) {
    Transform& transform = object.transform();
    if (transform.watcher() != this) return;
    // The registry, not the object's components: those may be halfway through their destruction.
    for (const Collider* other : colliders_)
        if (&other->gameObject() == &object) return;
    transform.setWatcher(nullptr);
}

// Gives the body an id and a place in the registry, then has the colliders under it look for their
// body again. Colliders that are still waiting need no push, as attachCollider searches for the
// body when their turn comes.
void PhysicsWorld::addBody(RigidBody& body) {
    if (body.physics_) return;
    body.physics_ = this;
    body.registryIndex_ = bodies_.size();
    bodies_.push_back(&body);
    body.bodyId_ = nextBodyId_++;
    btRigidBody& rb = body.bullet();
    // A body switched on starts at rest.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    body.parts_.clear();
    body.followers_.clear();
    // The colliders on it and below it now belong to it.
    for (Collider* c : colliders_)
        if (c->attached_ && isUnder(c->gameObject(), body.gameObject())) {
            detachCollider(*c);
            queueCollider(*c);
        }
    markBodyDirty(body);
}

// The colliders are only queued here. By the time they are attached `physics_` is null, so
// findBody passes this body over.
void PhysicsWorld::removeBody(RigidBody& body) {
    if (body.physics_ != this) return;
    // Its colliders become static (or join a body further up) until they are placed again.
    for (Collider* c : colliders_)
        if (c->attached_ && c->body_ == &body) {
            detachCollider(*c);
            queueCollider(*c);
        }
    takeBodyOut(body);
    // Detaching a part marks the body dirty again, so the dirty list can be cleaned only after the
    // loop above.
    if (body.dirty_) {
        std::erase(dirtyBodies_, &body);
        body.dirty_ = false;
    }
    body.parts_.clear();
    body.followers_.clear();
    swapOut(bodies_, body, &RigidBody::registryIndex_);
    body.physics_ = nullptr;
}

// A body can be marked many times between two builds and is still listed, and rebuilt, once. Until
// then it is absent from the Bullet world.
void PhysicsWorld::markBodyDirty(RigidBody& body) {
    if (body.physics_ != this) return;
    // Out of the Bullet world at once, so that nothing there refers to shapes about to change.
    takeBodyOut(body);
    if (!body.dirty_) {
        body.dirty_ = true;
        dirtyBodies_.push_back(&body);
    }
}

// Can be called again on a body that is already out. The compound goes last, once the Bullet body
// has been given the empty shape and no longer points to it.
void PhysicsWorld::takeBodyOut(RigidBody& body) {
    if (body.inWorld_) {
        wakeAround(*world_, *body.body_);
        world_->removeRigidBody(body.body_.get());
        body.inWorld_ = false;
    }
    if (body.body_) body.body_->setCollisionShape(body.empty_.get());
    body.compound_.reset();
}

void PhysicsWorld::queueCollider(Collider& collider) {
    if (collider.pending_ || collider.physics_ != this) return;
    collider.pending_ = true;
    pending_.push_back(&collider);
}

// Searches upwards from the collider's own object, so the nearest registered body wins. Bodies not
// registered with this world are skipped, and null means the collider stands alone.
RigidBody* PhysicsWorld::findBody(const Collider& collider) const {
    for (const GameObject* o = &collider.gameObject(); o; o = o->parent())
        for (const auto& component : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(component.get()); body && body->physics_ == this)
                return body;
    return nullptr;
}

// --- building ---

void PhysicsWorld::applyStructureChanges() {
    if (layerRevision_ != Physics::layerRevision()) {
        layerRevision_ = Physics::layerRevision();
        // The layer masks are handed to Bullet when an object is added, so a new revision means
        // adding each one again. Parts are left out here: they have no mask of their own and come
        // back with their body.
        for (Collider* c : colliders_)
            if (c->attached_ && !c->isPart_) {
                detachCollider(*c);
                queueCollider(*c);
            }
        for (RigidBody* b : bodies_)
            markBodyDirty(*b);
    }
    while (!pending_.empty()) {
        std::vector<Collider*> batch;
        // Working on a swapped-out batch leaves `pending_` free to take new entries, which the
        // next round picks up.
        batch.swap(pending_);
        for (Collider* c : batch) {
            c->pending_ = false;
            if (c->physics_ == this && !c->attached_) attachCollider(*c);
        }
    }
    if (dirtyBodies_.empty()) return;
    std::vector<RigidBody*> dirty;
    dirty.swap(dirtyBodies_);
    for (RigidBody* b : dirty)
        if (b->physics_ == this && b->dirty_) rebuildBody(*b);
}

// Expects a registered collider that is detached. It ends either as a part of a body's shape or as
// a collision object of its own in the world, and in both cases on one of the two lists that
// pushTransforms works from.
void PhysicsWorld::attachCollider(Collider& c) {
    const GameObject& object = c.gameObject();
    // A built collider whose trigger flag a script changed since.
    if (Trace::on() && c.shape_ && c.isTrigger != c.builtTrigger_)
        Trace::record("triggerFlag", &object, c.classInfo().name, nullptr, c.isTrigger ? "on" : "off");
    const Pose pose = poseOf(object);
    c.lineage_ = lineageOf(object);
    if (!c.shape_ || c.shapeStale_ || pose.scale != c.builtScale_ || c.shapeFieldsChanged()) {
        // Detached, so nothing in Bullet refers to the old shape any more.
        if (c.object_) c.object_->setCollisionShape(nullptr);
        c.shape_ = c.makeShape(pose.scale);
        // The pointer leads from a shape back to its collider, which matters inside a compound,
        // where the collision object belongs to the whole body.
        c.shape_->setUserPointer(&c);
        c.rememberShapeFields();
        c.builtScale_ = pose.scale;
        c.shapeStale_ = false;
    }
    // These copies are what fieldsEdited compares with later, so a field that shapes the build
    // needs its copy here and its test there.
    c.builtCenter_ = c.center;
    c.builtTrigger_ = c.isTrigger;
    c.builtCharacter_ = c.isCharacter;
    c.builtLayer_ = object.layer();
    // The pose has just been read, so a move reported earlier has nothing more to say.
    forgetMove(c);
    RigidBody* body = findBody(c);
    c.body_ = body;
    c.attached_ = true;

    if (body && !c.isTrigger && c.canJoinBody()) {
        c.isPart_ = true;
        body->parts_.push_back(&c);
        if (&object != &body->gameObject()) {
            // For a part on a child object, the last pose is relative to the body, not in the
            // world: a body at (10,0,0) and a part at (12,0,0), both unrotated, give (2,0,0).
            // rebuildBody and syncCollider both rely on this.
            const Pose bodyPose = poseOf(body->gameObject());
            const Quat inverse = glm::inverse(bodyPose.rotation);
            c.lastRotation_ = glm::normalize(inverse * pose.rotation);
            c.lastPosition_ = inverse * (pose.position - bodyPose.position);
        }
        markBodyDirty(*body);
        followed(c);
        return;
    }

    if (!c.object_) c.object_ = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    o.setUserPointer(&c);
    // Whatever hangs on a body or is a character will be moved from outside, so Bullet sees it as
    // kinematic; the rest is static. The old flags are cleared below because the object is reused
    // from one attachment to the next.
    const bool moving = body || c.isCharacter;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static solids sleep as Bullet's own statics do; triggers and moving colliders stay awake so
    // that they notice sleeping bodies.
    o.forceActivationState(moving || c.isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setUserIndex((moving ? roleBody : 0) | (c.isTrigger ? roleTrigger : 0));
    o.setUserIndex3(body ? body->bodyId_ : 0);
    if (body) body->followers_.push_back(&c);
    // The pose must be set before the object is added, since Bullet computes its bounds at that
    // moment and a sleeping static is not refreshed at each step.
    const btTransform placement = placementOf(pose, c.center);
    o.setWorldTransform(placement);
    o.setInterpolationWorldTransform(placement);
    c.lastPosition_ = pose.position;
    c.lastRotation_ = pose.rotation;
    world_->addCollisionObject(&o, groupOf(object.layer()), maskOf(object.layer()));
    c.inWorld_ = true;
    if (moving) {
        followed(c);
    } else {
        enlist(statics_, c);
        // Only what stands still needs telling when it moves; the rest is looked at every step.
        c.gameObject().transform().setWatcher(this);
    }
}

void PhysicsWorld::followed(Collider& c) {
    enlist(moving_, c);
}

// A collider is on one list at a time, and must be on none when it comes here. `listed_` and
// `listIndex_` remember where it is, so that unlist needs no search.
void PhysicsWorld::enlist(std::vector<Collider*>& list, Collider& c) {
    c.listed_ = &list;
    c.listIndex_ = list.size();
    list.push_back(&c);
}

void PhysicsWorld::unlist(Collider& c) {
    if (!c.listed_) return;
    swapOut(*c.listed_, c, &Collider::listIndex_);
    c.listed_ = nullptr;
}

void PhysicsWorld::forgetMove(Collider& c) {
    if (!c.moved_) return;
    c.moved_ = false;
    std::erase(movedStatics_, &c);
}

// Undoes attachCollider but keeps the shape and the collision object for the next time. It does
// not queue the collider: a caller that wants it back does that itself.
void PhysicsWorld::detachCollider(Collider& c) {
    if (!c.attached_) return;
    unlist(c);
    if (c.isPart_) {
        RigidBody* body = c.body_;
        std::erase(body->parts_, &c);
        c.isPart_ = false;
        // This takes the body out of Bullet at once, so its compound no longer holds the shape of
        // the part that left.
        markBodyDirty(*body);
    } else if (c.inWorld_) {
        wakeAround(*world_, *c.object_);
        world_->removeCollisionObject(c.object_.get());
        c.inWorld_ = false;
        if (c.body_) std::erase(c.body_->followers_, &c);
    }
    c.attached_ = false;
    c.body_ = nullptr;
}

// Builds the Bullet body from the current parts and fields and puts it into the world. Its
// velocity is kept if it is dynamic and zeroed if it is kinematic.
void PhysicsWorld::rebuildBody(RigidBody& b) {
    b.dirty_ = false;
    btRigidBody& rb = b.bullet();
    takeBodyOut(b);
    GameObject& object = b.gameObject();
    // Requested poses go to the transform first, so that the pose read below already includes
    // them.
    if (b.pendingPosition_) object.transform().setPosition(*b.pendingPosition_);
    if (b.pendingRotation_) object.transform().setRotation(*b.pendingRotation_);
    b.pendingPosition_.reset();
    b.pendingRotation_.reset();
    const Pose pose = poseOf(object);

    btCollisionShape* shape = b.empty_.get();
    // A single collider centred on the body's own object needs no offset, so its shape serves
    // directly and the compound is saved.
    if (b.parts_.size() == 1 && &b.parts_[0]->gameObject() == &object && b.parts_[0]->center == Vec3(0.f)) {
        shape = b.parts_[0]->shape_.get();
    } else if (!b.parts_.empty()) {
        // Bullet's tree over the children is asked for only above four parts; the second argument
        // reserves room for them.
        b.compound_ =
            std::make_unique<btCompoundShape>(b.parts_.size() > 4, static_cast<int>(b.parts_.size()));
        for (Collider* part : b.parts_) {
            // A part at (3,0,0) from the body, with scale 2, centre (0,1,0) and no rotation, lands
            // at (3,2,0). A part on the body's own object has only its scaled centre as offset.
            Vec3 position = part->builtScale_ * part->center;
            Quat rotation = identityRotation;
            if (&part->gameObject() != &object) {
                rotation = part->lastRotation_;
                position = part->lastPosition_ + rotation * position;
            }
            b.compound_->addChildShape(toBullet(position, rotation), part->shape_.get());
        }
        shape = b.compound_.get();
    }
    rb.setCollisionShape(shape);

    const int layer = object.layer();
    b.applied_ = {b.mass,           b.useGravity, b.isKinematic, b.freezeRotation, b.drag, b.angularDrag,
                  b.sleepThreshold, layer,        step_};
    const int flags = rb.getCollisionFlags() &
                      ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.isKinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
        b.applied_.mass = b.mass;
    } else {
        rb.setCollisionFlags(flags);
        applyMass(b);
        rb.setAngularFactor(b.freezeRotation ? 0.f : 1.f);
        if (b.freezeRotation) rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setDamping(dampingFor(b.drag, step_), dampingFor(b.angularDrag, step_));
        // The threshold is taken as v²/2, an energy per unit of mass, so 0.005 gives a speed of
        // 0.1. The same number serves for linear and angular speed, and a negative threshold
        // counts as zero.
        const float speed = std::sqrt(2.f * std::max(b.sleepThreshold, 0.f));
        rb.setSleepingThresholds(speed, speed);
        // Forced, because Bullet's ordinary setter does not leave DISABLE_DEACTIVATION, the state
        // a body has if it was kinematic before.
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        // The flag must be set before addRigidBody, which otherwise gives the body the world's
        // gravity. The gravity is zeroed as well because the body may still hold some from an
        // earlier build.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    const btTransform t = toBullet(pose.position, pose.rotation);
    // Both transforms are set alike, so Bullet does not read the placement as a movement and
    // derive a velocity from it.
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
    rb.setUserPointer(&b);
    rb.setUserIndex(roleBody | (b.isKinematic ? 0 : roleDynamic));
    rb.setUserIndex3(b.bodyId_);
    b.lastPosition_ = pose.position;
    b.lastRotation_ = pose.rotation;
    b.velocityBefore_ = fromBullet(rb.getLinearVelocity());
    b.activeBefore_ = true;
    world_->addRigidBody(&rb, groupOf(layer), maskOf(layer));
    b.inWorld_ = true;
}

// --- stepping ---

void PhysicsWorld::stepPhysics(float step) {
    step_ = step;
    applyStructureChanges();
    pushTransforms(true);
    applyStructureChanges();
    // One step of exactly `step`: no substeps, no interpolation.
    world_->stepSimulation(step, 0);
    ++stepCount_;
    pullTransforms();
    contacts_->collect(stepCount_);
    contacts_->deliverEvents();
}

// The first half of a step without the simulation: the state noted for before a step and the
// damping for its length are left alone.
void PhysicsWorld::syncTransforms() {
    applyStructureChanges();
    pushTransforms(false);
    applyStructureChanges();
}

// Brings one attached collider in line with its transform and fields. An edit that needs a new
// build only detaches and queues it, so the caller must run applyStructureChanges afterwards.
void PhysicsWorld::syncCollider(Collider& c) {
    const GameObject& object = c.gameObject();
    const Pose pose = poseOf(object);
    // A new parent anywhere above may bring another body.
    if (fieldsEdited(c) || pose.scale != c.builtScale_ || lineageOf(object) != c.lineage_) {
        detachCollider(c);
        queueCollider(c);
        return;
    }
    if (c.isPart_) {
        const GameObject& bodyObject = c.body_->gameObject();
        if (&object == &bodyObject) return;
        // A part on a child object: it moves with the body unless a script moved it relative to it.
        const Pose bodyPose = poseOf(bodyObject);
        const Quat inverse = glm::inverse(bodyPose.rotation);
        const Quat rotation = glm::normalize(inverse * pose.rotation);
        const Vec3 position = inverse * (pose.position - bodyPose.position);
        // The relative pose is computed from world poses and picks up rounding as the body moves;
        // an exact test would rebuild the body over and over. The absolute value is there because
        // q and -q are the same rotation, and 0.99999 allows about half a degree. The stored pose
        // stays put below the limits, so slow drift adds up until it counts.
        if (glm::distance(position, c.lastPosition_) > 1e-4f ||
            std::abs(glm::dot(rotation, c.lastRotation_)) < 0.99999f) {
            c.lastPosition_ = position;
            c.lastRotation_ = rotation;
            markBodyDirty(*c.body_);
        }
        return;
    }
    if (pose.position == c.lastPosition_ && pose.rotation == c.lastRotation_) return;
    c.lastPosition_ = pose.position;
    c.lastRotation_ = pose.rotation;
    const btTransform placement = placementOf(pose, c.center);
    // A static solid wakes its neighbours twice: at the old place, for what rested on it, and at
    // the new one, for what it now touches. The second call depends on the bounds being updated in
    // between.
    const bool wakes = c.object_->isStaticObject() && !c.isTrigger;
    if (wakes) wakeAround(*world_, *c.object_);
    c.object_->setWorldTransform(placement);
    c.object_->setInterpolationWorldTransform(placement);
    world_->updateSingleAabb(c.object_.get());
    if (wakes) wakeAround(*world_, *c.object_);
}

// The layer is not compared for a part, since the body is added under the layer of its own object.
bool PhysicsWorld::fieldsEdited(const Collider& c) {
    return c.center != c.builtCenter_ || c.isTrigger != c.builtTrigger_ ||
           c.isCharacter != c.builtCharacter_ || c.shapeStale_ ||
           (!c.isPart_ && c.gameObject().layer() != c.builtLayer_) || c.shapeFieldsChanged();
}

// Marks all the colliders on the object and moves nothing yet; pushTransforms does that later. The
// mark keeps a transform that moves ten times from listing its colliders more than once.
void PhysicsWorld::transformMoved(Transform& transform) {
    const auto found = collidersOn_.find(&transform.gameObject());
    if (found == collidersOn_.end()) return;
    for (Collider* collider : found->second)
        if (!collider->moved_) {
            collider->moved_ = true;
            movedStatics_.push_back(collider);
        }
}

// Puts the collider on the same list as a move would, so a static one is compared at the next push
// instead of when its turn comes in checkStaticFields.
void PhysicsWorld::lookAgain(Collider& collider) {
    if (collider.physics_ != this || collider.moved_) return;
    collider.moved_ = true;
    movedStatics_.push_back(&collider);
}

void PhysicsWorld::checkStaticFields() {
    // A few static colliders each step, in turn, so that a step costs the same however many stand in
    // the scene; detaching one moves the last into its place, which is then looked at next.
    const size_t count = std::min(staticChecksPerStep, statics_.size());
    // The place in the list is kept between calls. If the limit were 50, a list of 1000 would be
    // covered in 20 calls. The index is checked on each round because detaching shortens the list.
    for (size_t n = 0; n < count && !statics_.empty(); ++n) {
        if (nextStatic_ >= statics_.size()) nextStatic_ = 0;
        Collider& c = *statics_[nextStatic_];
        if (fieldsEdited(c)) {
            detachCollider(c);
            queueCollider(c);
        } else {
            ++nextStatic_;
        }
    }
}

void PhysicsWorld::pushTransforms(bool stepping) {
    // A static collider stays where it was put until its transform reports a move (or it is marked
    // changed); its fields are compared with those it was built from a few colliders a step.
    checkStaticFields();
    for (size_t i = 0; i < movedStatics_.size(); ++i) {
        Collider& c = *movedStatics_[i];
        c.moved_ = false;
        // Detached colliders are skipped because attaching reads their pose anyway, and those on
        // the moving list are covered by the next loop.
        if (c.attached_ && c.listed_ == &statics_) syncCollider(c);
    }
    movedStatics_.clear();
    // What follows a body or moves itself is looked at every time.
    for (size_t i = 0; i < moving_.size();) {
        Collider& c = *moving_[i];
        syncCollider(c);
        // syncCollider may have detached this collider and put the last one in its place; the
        // index then stays, so that the newcomer is not missed.
        if (i < moving_.size() && moving_[i] == &c) ++i;
    }

    for (RigidBody* bp : bodies_) {
        RigidBody& b = *bp;
        // A dirty body is out of the world, and rebuildBody will read its pose, fields and
        // requested moves itself.
        if (b.dirty_) continue;
        if (b.fieldsChanged()) {
            markBodyDirty(b);
            continue;
        }
        btRigidBody& rb = *b.body_;
        if (stepping && b.applied_.step != step_) {
            b.applied_.step = step_;
            rb.setDamping(dampingFor(b.drag, step_), dampingFor(b.angularDrag, step_));
        }
        GameObject& object = b.gameObject();
        if (b.pendingPosition_) object.transform().setPosition(*b.pendingPosition_);
        if (b.pendingRotation_) object.transform().setRotation(*b.pendingRotation_);
        b.pendingPosition_.reset();
        b.pendingRotation_.reset();
        const Pose pose = poseOf(object);
        // The last pose is the one the transform gave back after the previous push or pull, so a
        // difference here means that something other than the simulation moved the object.
        if (pose.position != b.lastPosition_ || pose.rotation != b.lastRotation_) {
            const btTransform t = toBullet(pose.position, pose.rotation);
            rb.setWorldTransform(t);
            // A kinematic body keeps its previous pose as the start of the move, so Bullet gives
            // it the velocity that pushes others; a dynamic one is placed there outright.
            if (!b.isKinematic) {
                rb.setInterpolationWorldTransform(t);
                rb.activate(true);
            }
            world_->updateSingleAabb(&rb);
            b.lastPosition_ = pose.position;
            b.lastRotation_ = pose.rotation;
        }
        if (stepping) {
            // Noted before the simulation changes them; pullTransforms needs `activeBefore_` to
            // tell a body that slept through the step from one that fell asleep in it.
            b.velocityBefore_ = fromBullet(rb.getLinearVelocity());
            b.activeBefore_ = rb.isActive();
        }
    }
}

void PhysicsWorld::pullTransforms() {
    for (RigidBody* bp : bodies_) {
        RigidBody& b = *bp;
        // A kinematic body is led by its transform, so nothing is read back from Bullet for it.
        if (!b.inWorld_ || b.applied_.isKinematic) continue;
        const btRigidBody& rb = *b.body_;
        // A body that fell asleep in this step still moved in it.
        if (!b.activeBefore_ && !rb.isActive()) continue;
        const btTransform& t = rb.getWorldTransform();
        GameObject& object = b.gameObject();
        object.transform().setPosition(fromBullet(t.getOrigin()));
        object.transform().setRotation(fromBullet(t.getRotation()));
        // Read back from the transform rather than taken from Bullet: the trip through the
        // hierarchy can round the values, and pushTransforms compares exactly.
        const Pose pose = poseOf(object);
        b.lastPosition_ = pose.position;
        b.lastRotation_ = pose.rotation;
        // Its triggers go along at once: their overlaps are tested at the poses after the step.
        for (Collider* follower : b.followers_) {
            const Pose at = poseOf(follower->gameObject());
            // Storing the pose here keeps syncCollider from taking the ride with the body for a
            // move of the follower's own.
            follower->lastPosition_ = at.position;
            follower->lastRotation_ = at.rotation;
            const btTransform placement = placementOf(at, follower->center);
            follower->object_->setWorldTransform(placement);
            follower->object_->setInterpolationWorldTransform(placement);
            world_->updateSingleAabb(follower->object_.get());
        }
    }
}

void PhysicsWorld::sceneUnloading() {
    // No hooks while a scene goes: what does not survive leaves quietly.
    std::vector<Collider*> colliders;
    // Gathered first and removed afterwards, because removal reorders the registry. Colliders go
    // before bodies, or removeBody would queue colliders that are about to leave.
    for (Collider* c : colliders_)
        if (!survivesLoads(c->gameObject())) colliders.push_back(c);
    for (Collider* c : colliders)
        removeCollider(*c, false);
    std::vector<RigidBody*> bodies;
    for (RigidBody* b : bodies_)
        if (!survivesLoads(b->gameObject())) bodies.push_back(b);
    for (RigidBody* b : bodies)
        removeBody(*b);
    contacts_->dropEvents();
}

// --- queries: the colliders brought up to date first ---

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit) {
    // Without this, queued colliders and dirty bodies would be absent from the answer. Transforms
    // are not pushed here: a move of something already built shows in queries after the next
    // stepPhysics or syncTransforms. The same holds for the other queries.
    applyStructureChanges();
    return queries_->raycast(origin, direction, maxDistance, mask, hit);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              LayerMask mask, RaycastHit* hit) {
    applyStructureChanges();
    return queries_->sphereCast(origin, radius, direction, maxDistance, mask, hit);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask) {
    applyStructureChanges();
    return queries_->overlapSphere(center, radius, mask);
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask) {
    applyStructureChanges();
    return queries_->checkSphere(center, radius, mask);
}

} // namespace engine
