#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace engine {
namespace {

// Bits of a Bullet object's user index that say what it stands for, for the pair filter.
constexpr int roleBody = 1;    // a body, a collider that follows one, or a character
constexpr int roleDynamic = 2; // a dynamic body
constexpr int roleTrigger = 4;

// Rays longer than this count as unlimited.
constexpr float longestRay = 1e5f;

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
    const GameObject* parent = object.parent();
    if (!parent) return 0;
    return (lineageOf(*parent) ^ reinterpret_cast<uintptr_t>(parent)) * 0x9E3779B97F4A7C15ull;
}

btTransform placementOf(const Pose& pose, const Vec3& center) {
    return toBullet(pose.position + pose.rotation * (pose.scale * center), pose.rotation);
}

int groupOf(int layer) {
    return static_cast<int>(1u << (layer & 31));
}
int maskOf(int layer) {
    return static_cast<int>(Physics::collisionMask(layer));
}

// Bullet scales velocity by (1 - d)^dt each step; this d gives the usual 1 / (1 + drag dt).
float dampingFor(float drag, float step) {
    if (drag <= 0.f || step <= 0.f) return 0.f;
    return std::clamp(1.f - std::pow(1.f + drag * step, -1.f / step), 0.f, 1.f);
}

uint64_t idBits(ObjectId id) {
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

bool isUnder(const GameObject& object, const GameObject& root) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

bool survivesLoads(const GameObject& object) {
    const GameObject* root = &object;
    while (root->parent())
        root = root->parent();
    return root->survivesLoads();
}

bool canReceive(const Behaviour& b) {
    return b.isActiveAndEnabled() && b.gameObject().isLive() && b.gameObject().activeInHierarchy();
}

// Closest hit, filtered by the target's layer only (a ray has no layer of its own).
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestRayResultCallback(from, to), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound shape Bullet reports the child's index here.
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    uint32_t mask;
    int childIndex = -1;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t layers)
        : ClosestConvexResultCallback(from, to), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // What the sphere overlaps where it starts is not in its way.
        if (result.m_hitFraction <= 0.f) return m_closestHitFraction;
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    uint32_t mask;
    int childIndex = -1;
};

// Wakes the dynamic bodies whose bounds touch the object's, before it leaves or moves: a body asleep
// on it would otherwise hang in the air.
void wakeAround(btCollisionWorld& world, const btCollisionObject& object) {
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
    world.getBroadphase()->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

// Bullet's narrow phase for everything but triggers, whose overlaps are tested after the step.
void nearCallbackWithoutTriggers(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((object0->getUserIndex() | object1->getUserIndex()) & roleTrigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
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
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        visit(*compound->getChildShape(i), object.getWorldTransform() * compound->getChildTransform(i));
}

// Whether two convex shapes overlap: the distance of their cores (GJK alone, no penetration depth)
// against their margins. GJK gives up only when the cores touch, which counts as overlapping too.
bool convexOverlap(const btConvexShape& a, const btTransform& at, const btConvexShape& b,
                   const btTransform& bt) {
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, at, &b, bt, bt.getOrigin() - at.getOrigin(), result)) return true;
    return result.distance <= a.getMargin() + b.getMargin();
}

ObjectId ownerOf(const btCollisionObject& object) {
    // A collider's own object points at the collider, a body's at the body.
    const auto* owner = static_cast<const Object*>(
        object.getInternalType() == btCollisionObject::CO_RIGID_BODY
            ? static_cast<const Object*>(static_cast<const RigidBody*>(object.getUserPointer()))
            : static_cast<const Object*>(static_cast<const Collider*>(object.getUserPointer())));
    return owner ? owner->objectId() : ObjectId{};
}

bool samePlacement(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

} // namespace

// Decides which pairs of Bullet objects get a narrow-phase test at all: the layer matrix, never a
// body against its own colliders, triggers only where a body or character is involved, and solid
// pairs only where something dynamic is.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->getUserIndex3() != 0 && a->getUserIndex3() == b->getUserIndex3()) return false;
        const int roles = a->getUserIndex() | b->getUserIndex();
        if (roles & roleTrigger) return (roles & roleBody) != 0;
        return (roles & roleDynamic) != 0;
    }
};

PhysicsWorld::PhysicsWorld(World&) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    dispatcher_->setNearCallback(&nearCallbackWithoutTriggers);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter_ = std::make_unique<PairFilter>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity(toBullet(Physics::gravity()));
    // Static colliders keep their bounds from step to step; whatever moves updates its own.
    world_->setForceUpdateAllAabbs(false);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    layerRevision_ = Physics::layerRevision();
}

PhysicsWorld::~PhysicsWorld() {
    while (!colliders_.empty())
        removeCollider(*colliders_.back(), false);
    while (!bodies_.empty())
        removeBody(*bodies_.back());
}

float PhysicsWorld::usableMass(float mass) {
    return std::max(mass, 1e-4f);
}

btVector3 PhysicsWorld::fallbackInertia(float mass) {
    // A solid ball of radius 0.5, for a body that has no solid shape.
    const float i = 0.4f * mass * 0.25f;
    return btVector3(i, i, i);
}

void PhysicsWorld::applyMass(const RigidBody& body) {
    btRigidBody& rb = *body.body_;
    const float m = usableMass(body.mass);
    btVector3 inertia = fallbackInertia(m);
    const btCollisionShape* shape = rb.getCollisionShape();
    if (shape && shape != body.empty_.get()) shape->calculateLocalInertia(m, inertia);
    rb.setMassProps(m, inertia);
    rb.updateInertiaTensor();
    body.applied_.mass = body.mass;
}

// --- registration ---

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.physics_) return;
    collider.physics_ = this;
    collider.registryIndex_ = colliders_.size();
    colliders_.push_back(&collider);
    queueCollider(collider);
}

void PhysicsWorld::removeCollider(Collider& collider, bool deliverExits) {
    if (collider.physics_ != this) return;
    detachCollider(collider);
    if (collider.pending_) {
        std::erase(pending_, &collider);
        collider.pending_ = false;
    }
    Collider* last = colliders_.back();
    colliders_[collider.registryIndex_] = last;
    last->registryIndex_ = collider.registryIndex_;
    colliders_.pop_back();
    collider.physics_ = nullptr;
    stopWatching(collider.gameObject());
    forgetPairsOf(collider, deliverExits);
}

void PhysicsWorld::stopWatching(GameObject& object) {
    Transform& transform = object.transform();
    if (transform.watcher() != this) return;
    // The registry, not the object's components: those may be halfway through their destruction.
    for (const Collider* other : colliders_)
        if (&other->gameObject() == &object) return;
    transform.setWatcher(nullptr);
}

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

void PhysicsWorld::removeBody(RigidBody& body) {
    if (body.physics_ != this) return;
    // Its colliders become static (or join a body further up) until they are placed again.
    for (Collider* c : colliders_)
        if (c->attached_ && c->body_ == &body) {
            detachCollider(*c);
            queueCollider(*c);
        }
    takeBodyOut(body);
    if (body.dirty_) {
        std::erase(dirtyBodies_, &body);
        body.dirty_ = false;
    }
    body.parts_.clear();
    body.followers_.clear();
    RigidBody* last = bodies_.back();
    bodies_[body.registryIndex_] = last;
    last->registryIndex_ = body.registryIndex_;
    bodies_.pop_back();
    body.physics_ = nullptr;
}

void PhysicsWorld::markBodyDirty(RigidBody& body) {
    if (body.physics_ != this) return;
    // Out of the Bullet world at once, so that nothing there refers to shapes about to change.
    takeBodyOut(body);
    if (!body.dirty_) {
        body.dirty_ = true;
        dirtyBodies_.push_back(&body);
    }
}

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
        batch.swap(pending_);
        for (Collider* c : batch) {
            c->pending_ = false;
            if (c->physics_ == this && !c->attached_) attachCollider(*c);
        }
    }
    std::vector<RigidBody*> dirty;
    dirty.swap(dirtyBodies_);
    for (RigidBody* b : dirty)
        if (b->physics_ == this && b->dirty_) rebuildBody(*b);
}

void PhysicsWorld::attachCollider(Collider& c) {
    const GameObject& object = c.gameObject();
    const Pose pose = poseOf(object);
    c.lineage_ = lineageOf(object);
    if (!c.shape_ || c.shapeStale_ || pose.scale != c.builtScale_ || c.shapeFieldsChanged()) {
        // Detached, so nothing in Bullet refers to the old shape any more.
        if (c.object_) c.object_->setCollisionShape(nullptr);
        c.shape_ = c.makeShape(pose.scale);
        c.shape_->setUserPointer(&c);
        c.rememberShapeFields();
        c.builtScale_ = pose.scale;
        c.shapeStale_ = false;
    }
    c.builtCenter_ = c.center;
    c.builtTrigger_ = c.isTrigger;
    c.builtCharacter_ = c.isCharacter;
    c.builtLayer_ = object.layer();
    c.moved_ = false;
    c.gameObject().transform().setWatcher(this);
    RigidBody* body = findBody(c);
    c.body_ = body;
    c.attached_ = true;

    if (body && !c.isTrigger && c.canJoinBody()) {
        c.isPart_ = true;
        body->parts_.push_back(&c);
        if (&object != &body->gameObject()) {
            const Pose bodyPose = poseOf(body->gameObject());
            const Quat inverse = glm::inverse(bodyPose.rotation);
            c.lastRotation_ = glm::normalize(inverse * pose.rotation);
            c.lastPosition_ = inverse * (pose.position - bodyPose.position);
        }
        markBodyDirty(*body);
        return;
    }

    if (!c.object_) c.object_ = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    o.setUserPointer(&c);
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
    const btTransform placement = placementOf(pose, c.center);
    o.setWorldTransform(placement);
    o.setInterpolationWorldTransform(placement);
    c.lastPosition_ = pose.position;
    c.lastRotation_ = pose.rotation;
    world_->addCollisionObject(&o, groupOf(object.layer()), maskOf(object.layer()));
    c.inWorld_ = true;
}

void PhysicsWorld::detachCollider(Collider& c) {
    if (!c.attached_) return;
    if (c.isPart_) {
        RigidBody* body = c.body_;
        std::erase(body->parts_, &c);
        c.isPart_ = false;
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

void PhysicsWorld::rebuildBody(RigidBody& b) {
    b.dirty_ = false;
    btRigidBody& rb = b.bullet();
    takeBodyOut(b);
    GameObject& object = b.gameObject();
    if (b.pendingPosition_) object.transform().setPosition(*b.pendingPosition_);
    if (b.pendingRotation_) object.transform().setRotation(*b.pendingRotation_);
    b.pendingPosition_.reset();
    b.pendingRotation_.reset();
    const Pose pose = poseOf(object);

    btCollisionShape* shape = b.empty_.get();
    if (b.parts_.size() == 1 && &b.parts_[0]->gameObject() == &object && b.parts_[0]->center == Vec3(0.f)) {
        shape = b.parts_[0]->shape_.get();
    } else if (!b.parts_.empty()) {
        b.compound_ =
            std::make_unique<btCompoundShape>(b.parts_.size() > 4, static_cast<int>(b.parts_.size()));
        for (Collider* part : b.parts_) {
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
        const float speed = std::sqrt(2.f * std::max(b.sleepThreshold, 0.f));
        rb.setSleepingThresholds(speed, speed);
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    const btTransform t = toBullet(pose.position, pose.rotation);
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
    collectContacts();
    deliverEvents();
}

void PhysicsWorld::syncTransforms() {
    applyStructureChanges();
    pushTransforms(false);
    applyStructureChanges();
}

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
    const bool wakes = c.object_->isStaticObject() && !c.isTrigger;
    if (wakes) wakeAround(*world_, *c.object_);
    c.object_->setWorldTransform(placement);
    c.object_->setInterpolationWorldTransform(placement);
    world_->updateSingleAabb(c.object_.get());
    if (wakes) wakeAround(*world_, *c.object_);
}

bool PhysicsWorld::fieldsEdited(const Collider& c) {
    return c.center != c.builtCenter_ || c.isTrigger != c.builtTrigger_ ||
           c.isCharacter != c.builtCharacter_ || c.shapeStale_ ||
           (!c.isPart_ && c.gameObject().layer() != c.builtLayer_) || c.shapeFieldsChanged();
}

void PhysicsWorld::transformMoved(Transform& transform) {
    for (const auto& component : transform.gameObject().components())
        if (auto* collider = dynamic_cast<Collider*>(component.get()); collider && collider->physics_ == this)
            collider->moved_ = true;
}

void PhysicsWorld::pushTransforms(bool stepping) {
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (!c.attached_) continue;
        // A static collider stays where it was put until its transform reports a move.
        const bool alone = !c.isPart_ && !c.body_ && !c.isCharacter;
        if (alone && !c.moved_) {
            if (fieldsEdited(c)) {
                detachCollider(c);
                queueCollider(c);
            }
            continue;
        }
        c.moved_ = false;
        syncCollider(c);
    }

    for (RigidBody* bp : bodies_) {
        RigidBody& b = *bp;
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
            b.velocityBefore_ = fromBullet(rb.getLinearVelocity());
            b.activeBefore_ = rb.isActive();
        }
    }
}

void PhysicsWorld::pullTransforms() {
    for (RigidBody* bp : bodies_) {
        RigidBody& b = *bp;
        if (!b.inWorld_ || b.applied_.isKinematic) continue;
        const btRigidBody& rb = *b.body_;
        // A body that fell asleep in this step still moved in it.
        if (!b.activeBefore_ && !rb.isActive()) continue;
        const btTransform& t = rb.getWorldTransform();
        GameObject& object = b.gameObject();
        object.transform().setPosition(fromBullet(t.getOrigin()));
        object.transform().setRotation(fromBullet(t.getRotation()));
        const Pose pose = poseOf(object);
        b.lastPosition_ = pose.position;
        b.lastRotation_ = pose.rotation;
        // Its triggers go along at once: their overlaps are tested at the poses after the step.
        for (Collider* follower : b.followers_) {
            const Pose at = poseOf(follower->gameObject());
            follower->lastPosition_ = at.position;
            follower->lastRotation_ = at.rotation;
            const btTransform placement = placementOf(at, follower->center);
            follower->object_->setWorldTransform(placement);
            follower->object_->setInterpolationWorldTransform(placement);
            world_->updateSingleAabb(follower->object_.get());
        }
    }
}

// --- events ---

PhysicsWorld::PairKey PhysicsWorld::keyOf(const Collider& a, const Collider& b) {
    const uint64_t ka = idBits(a.objectId());
    const uint64_t kb = idBits(b.objectId());
    return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

Collider* PhysicsWorld::colliderIn(const btCollisionObjectWrapper* wrap, int childIndex) {
    // A compound's child arrives with the child's own shape; a mesh's triangle with a shape of its own.
    if (auto* collider = static_cast<Collider*>(wrap->getCollisionShape()->getUserPointer())) return collider;
    return colliderOf(wrap->getCollisionObject(), childIndex);
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    // Every shape of ours points at its collider, which takes the shape out of Bullet as it goes.
    return static_cast<Collider*>(shape->getUserPointer());
}

void PhysicsWorld::notePair(Collider* a, Collider* b, float distance, const Vec3& point, Vec3 normal) {
    const PairKey key = keyOf(*a, *b);
    if (key.a != idBits(a->objectId())) {
        std::swap(a, b);
        normal = -normal;
    }
    PairState& state = pairs_[key];
    if (state.serial == 0) {
        state.a = Ref<Collider>(a);
        state.b = Ref<Collider>(b);
        state.trigger = a->isTrigger || b->isTrigger;
        const bool bodyA = a->body_ || a->isCharacter;
        const bool bodyB = b->body_ || b->isCharacter;
        const bool dynamicA = a->body_ && !a->body_->applied_.isKinematic;
        const bool dynamicB = b->body_ && !b->body_->applied_.isKinematic;
        state.eligible = state.trigger ? bodyA || bodyB : dynamicA || dynamicB;
        state.serial = ++pairSerial_;
    }
    if (state.seenStep != stepCount_ || distance < state.distance) {
        state.seenStep = stepCount_;
        state.distance = distance;
        state.point = point;
        state.normal = normal;
    }
}

PhysicsWorld::TriggerSide PhysicsWorld::sideOf(const btCollisionObject& object) {
    return {ownerOf(object), object.getUpdateRevisionInternal(), object.getWorldTransform()};
}

bool PhysicsWorld::TriggerSide::same(const TriggerSide& other) const {
    return owner == other.owner && revision == other.revision && samePlacement(placement, other.placement);
}

bool PhysicsWorld::findOverlaps(const btCollisionObject& first, const btCollisionObject& second,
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
            if (!TestAabbAgainstAabb2(lowA, highA, lowB, highB)) return;
            if (convexOverlap(static_cast<const btConvexShape&>(shapeA), at,
                              static_cast<const btConvexShape&>(shapeB), bt))
                found.push_back({a, b});
        });
    });
    return convex;
}

void PhysicsWorld::contactOverlaps(btCollisionObject& first, btCollisionObject& second,
                                   std::vector<Overlap>& found) {
    // A triangle mesh on one side: Bullet's own contact test, which knows concave shapes.
    struct Contacts : btCollisionWorld::ContactResultCallback {
        explicit Contacts(std::vector<Overlap>& into) : found(into) {}
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                                 int index0, const btCollisionObjectWrapper* wrap1, int,
                                 int index1) override {
            if (point.getDistance() > 0.f) return 0;
            Collider* a = colliderIn(wrap0, index0);
            Collider* b = colliderIn(wrap1, index1);
            if (a && b && a != b) found.push_back({a, b});
            return 0;
        }
        std::vector<Overlap>& found;
    } contacts(found);
    world_->contactPairTest(&first, &second, contacts);
}

void PhysicsWorld::testTriggerPairs() {
    // Every candidate pair of the broadphase with a trigger in it gets a yes/no overlap test at the
    // poses after the step, unless neither side has moved (or changed shape) since its last test; a
    // pair of sleeping bodies and static triggers is not tested again at all.
    const uint64_t step = stepCount_;
    const btBroadphasePairArray& candidates = world_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < candidates.size(); ++i) {
        auto* object0 = static_cast<btCollisionObject*>(candidates[i].m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(candidates[i].m_pProxy1->m_clientObject);
        if (!((object0->getUserIndex() | object1->getUserIndex()) & roleTrigger)) continue;
        if (object1 < object0) std::swap(object0, object1);
        TriggerPairTest& test = triggerTests_[{object0, object1}];
        const TriggerSide first = sideOf(*object0);
        const TriggerSide second = sideOf(*object1);
        if (test.seenStep == 0 || !test.first.same(first) || !test.second.same(second)) {
            test.first = first;
            test.second = second;
            test.overlaps.clear();
            if (!findOverlaps(*object0, *object1, test.overlaps)) {
                test.overlaps.clear();
                contactOverlaps(*object0, *object1, test.overlaps);
            }
        }
        test.seenStep = step;
        for (const Overlap& overlap : test.overlaps)
            notePair(overlap.a, overlap.b, 0.f, Vec3(0.f), Vec3(0.f));
    }
    // Pairs the broadphase no longer has are forgotten.
    std::erase_if(triggerTests_, [step](const auto& entry) { return entry.second.seenStep != step; });
}

void PhysicsWorld::collectContacts() {
    const uint64_t step = stepCount_;
    // Solid pairs: the contacts Bullet kept for the solver.
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts == 0) continue;
        const btManifoldPoint& first = manifold->getContactPoint(0);
        Collider* a = colliderOf(manifold->getBody0(), first.m_index0);
        Collider* b = colliderOf(manifold->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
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

    testTriggerPairs();

    for (auto it = pairs_.begin(); it != pairs_.end();) {
        PairState& s = it->second;
        const bool seen = s.seenStep == step;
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
                if (Collider* a = s.a.get(); a && a->body_) event.velocityA = a->body_->velocityBefore_;
                if (Collider* b = s.b.get(); b && b->body_) event.velocityB = b->body_->velocityBefore_;
                events_.push_back(event);
            }
        } else if (!touching && s.touching) {
            s.touching = false;
            if (s.eligible && s.trigger && s.announced) {
                PendingEvent event{EventKind::TriggerLeave, s.a, s.b, it->first, s.serial};
                event.sides = s.announced;
                events_.push_back(event);
            }
            s.announced = 0;
        }
        if (seen)
            ++it;
        else
            it = pairs_.erase(it);
    }
}

void PhysicsWorld::deliverEvents() {
    // Hooks may switch objects off (their leaves are told at once) but never see a half-done step.
    for (size_t i = 0; i < events_.size(); ++i) {
        const PendingEvent event = events_[i];
        deliver(event);
    }
    events_.clear();
}

void PhysicsWorld::deliver(const PendingEvent& event) {
    const bool leave = event.kind == EventKind::TriggerLeave;
    // An enter or contact whose pair has ended since (a hook switched a side off) is not told.
    auto current = [&]() -> PairState* {
        const auto it = pairs_.find(event.key);
        return it != pairs_.end() && it->second.serial == event.serial && it->second.touching ? &it->second
                                                                                              : nullptr;
    };
    for (const bool sideA : {true, false}) {
        Collider* a = event.a.get();
        Collider* b = event.b.get();
        if (!a || !b) return;
        if (leave) {
            if (!(event.sides & (sideA ? 1 : 2))) continue;
        } else {
            PairState* state = current();
            if (!state) return;
            state->announced |= sideA ? 1 : 2;
        }
        if (sideA)
            notify(*a, *b, event, true);
        else
            notify(*b, *a, event, false);
    }
}

void PhysicsWorld::notify(Collider& self, Collider& other, const PendingEvent& event, bool selfIsA) {
    if (Trace::on())
        Trace::record(event.kind == EventKind::Collision      ? "collision"
                      : event.kind == EventKind::TriggerEnter ? "triggerEnter"
                                                              : "triggerLeave",
                      &self.gameObject(), self.classInfo().name, &other.gameObject());
    const Ref<Collider> otherHandle(other);
    std::vector<Ref<Behaviour>> receivers;
    auto gather = [&](const GameObject& object) {
        for (const auto& component : object.components())
            if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()))
                receivers.emplace_back(behaviour);
    };
    gather(self.gameObject());
    if (RigidBody* body = self.attachedRigidBody(); body && &body->gameObject() != &self.gameObject())
        gather(body->gameObject());

    for (const Ref<Behaviour>& handle : receivers) {
        Behaviour* receiver = handle.get();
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
            collision.normal = selfIsA ? event.normal : -event.normal;
            collision.relativeVelocity =
                selfIsA ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
            World::guard(*receiver, "onCollision", [&] { receiver->onCollision(collision); });
            break;
        }
        }
    }
}

void PhysicsWorld::forgetPairsOf(Collider& collider, bool deliverExits) {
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
    for (const PendingEvent& event : leaves)
        deliver(event);
}

void PhysicsWorld::sceneUnloading() {
    // No hooks while a scene goes: what does not survive leaves quietly.
    std::vector<Collider*> colliders;
    for (Collider* c : colliders_)
        if (!survivesLoads(c->gameObject())) colliders.push_back(c);
    for (Collider* c : colliders)
        removeCollider(*c, false);
    std::vector<RigidBody*> bodies;
    for (RigidBody* b : bodies_)
        if (!survivesLoads(b->gameObject())) bodies.push_back(b);
    for (RigidBody* b : bodies)
        removeBody(*b);
    events_.clear();
}

// --- queries ---

bool PhysicsWorld::fillHit(const btCollisionObject* object, int childIndex, const btVector3& point,
                           const btVector3& normal, float distance, RaycastHit* hit) {
    Collider* collider = colliderOf(object, childIndex);
    if (!collider) return false;
    if (hit) {
        hit->collider = collider;
        hit->gameObject = &collider->gameObject();
        hit->rigidBody = collider->attachedRigidBody();
        hit->point = fromBullet(point);
        hit->normal = normal.fuzzyZero() ? Vec3(0.f) : fromBullet(normal.normalized());
        hit->distance = distance;
    }
    return true;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit) {
    applyStructureChanges();
    const float length2 = glm::dot(direction, direction);
    if (!(length2 > 1e-12f) || !(maxDistance > 0.f)) return false;
    const Vec3 unit = direction / std::sqrt(length2);
    const float reach = std::min(maxDistance, longestRay);
    const btVector3 from = toBullet(origin);
    const btVector3 to = toBullet(origin + unit * reach);
    RayCallback callback(from, to, mask.bits);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    return fillHit(callback.m_collisionObject, callback.childIndex, callback.m_hitPointWorld,
                   callback.m_hitNormalWorld, callback.m_closestHitFraction * reach, hit);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              LayerMask mask, RaycastHit* hit) {
    applyStructureChanges();
    const float length2 = glm::dot(direction, direction);
    if (!(length2 > 1e-12f) || !(maxDistance > 0.f) || !(radius > 0.f)) return false;
    const Vec3 unit = direction / std::sqrt(length2);
    const float reach = std::min(maxDistance, longestRay);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), toBullet(origin + unit * reach));
    SweepCallback callback(from.getOrigin(), to.getOrigin(), mask.bits);
    world_->convexSweepTest(&sphere, from, to, callback, 0.f);
    if (!callback.hasHit()) return false;
    return fillHit(callback.m_hitCollisionObject, callback.childIndex, callback.m_hitPointWorld,
                   callback.m_hitNormalWorld, callback.m_closestHitFraction * reach, hit);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask) {
    applyStructureChanges();
    if (!(radius >= 0.f)) return {};
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(center)));

    struct Overlaps : btCollisionWorld::ContactResultCallback {
        Overlaps(const btCollisionObject* self, uint32_t layers) : probe(self), mask(layers) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                                 int index0, const btCollisionObjectWrapper* wrap1, int,
                                 int index1) override {
            // Bullet reports near misses too; only real overlaps count.
            if (point.getDistance() > 0.f) return 0;
            const bool probeFirst = wrap0->getCollisionObject() == probe;
            Collider* collider = probeFirst ? colliderIn(wrap1, index1) : colliderIn(wrap0, index0);
            if (collider && std::find(found.begin(), found.end(), collider) == found.end())
                found.push_back(collider);
            return 0;
        }
        const btCollisionObject* probe;
        uint32_t mask;
        std::vector<Collider*> found;
    } overlaps(&probe, mask.bits);
    world_->contactTest(&probe, overlaps);
    return std::move(overlaps.found);
}

} // namespace engine
