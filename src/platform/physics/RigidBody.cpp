/*
 * Wraps a Bullet body in a component whose settings are plain fields. The body is created on first
 * use, so velocities and forces can be set before the component is registered with the
 * PhysicsWorld; enabling registers it, and disabling or destroying it unregisters it. A non-null
 * physics_ stands for being registered. The setters mark the body dirty when a field differs from
 * the values last applied, while a changed mass is also brought up to date before a force or
 * torque. Pose moves are queued while registered and otherwise go straight to the transform.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <algorithm>

namespace engine {

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // Only unloading and the world's end destroy a body that is still registered.
    if (physics_) physics_->removeBody(*this);
}

// Const getters can create the body, which is why the members it fills are mutable. Bullet keeps a
// raw pointer to the shape, so empty_ is declared before body_ and is destroyed after it.
btRigidBody& RigidBody::bullet() const {
    if (!body_) {
        empty_ = std::make_unique<btEmptyShape>();
        const float m = PhysicsWorld::usableMass(mass);
        btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, empty_.get(),
                                                      PhysicsWorld::fallbackInertia(m));
        body_ = std::make_unique<btRigidBody>(info);
        // Just the mass is recorded as applied. The other entries keep their initial values, such
        // as a layer of -1, so fieldsChanged still reports settings that have yet to reach the
        // body.
        applied_.mass = mass;
    }
    return *body_;
}

void RigidBody::refreshMass() const {
    btRigidBody& body = bullet();
    // A static or kinematic body returns with applied_.mass untouched, so the difference still
    // counts in fieldsChanged.
    if (applied_.mass == mass || body.isStaticOrKinematicObject()) return;
    PhysicsWorld::applyMass(*this);
}

// Compares exactly, without a tolerance, and also catches a change of the object's layer, which
// has no setter here.
bool RigidBody::fieldsChanged() const {
    return mass != applied_.mass || useGravity != applied_.useGravity ||
           isKinematic != applied_.isKinematic || freezeRotation != applied_.freezeRotation ||
           drag != applied_.drag || angularDrag != applied_.angularDrag ||
           sleepThreshold != applied_.sleepThreshold || gameObject().layer() != applied_.layer;
}

void RigidBody::markChanged() {
    if (physics_ && fieldsChanged()) physics_->markBodyDirty(*this);
}

Vec3 RigidBody::velocity() const {
    return fromBullet(bullet().getLinearVelocity());
}

void RigidBody::setVelocity(const Vec3& velocity) {
    btRigidBody& body = bullet();
    body.setLinearVelocity(toBullet(velocity));
    // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
    body.activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return fromBullet(bullet().getAngularVelocity());
}

void RigidBody::setAngularVelocity(const Vec3& velocity) {
    btRigidBody& body = bullet();
    // Bullet stores the velocity as given, so the factor is applied here to keep a locked axis at
    // zero.
    body.setAngularVelocity(toBullet(velocity) * body.getAngularFactor());
    body.activate(true);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    // Tests the field rather than the Bullet body, so a change to isKinematic counts here before
    // the next step applies it.
    if (isKinematic) return;
    // An impulse is divided by the mass at once: after the mass goes from 1 to 2, an impulse of 10
    // must add 5 m/s, not 10.
    refreshMass();
    btRigidBody& body = bullet();
    const btVector3 f = toBullet(force);
    switch (mode) {
    case ForceMode::Force:
        body.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Bullet divides a force by the mass, so multiplying first cancels it: an acceleration of
        // 3 at mass 2 becomes a force of 6.
        body.applyCentralForce(f * PhysicsWorld::usableMass(mass));
        break;
    case ForceMode::Impulse:
        body.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
        break;
    }
    body.activate(true);
}

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) {
    addForce(transform().rotation() * force, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    refreshMass();
    btRigidBody& body = bullet();
    const btVector3 t = toBullet(torque);
    switch (mode) {
    case ForceMode::Force:
        body.applyTorque(t);
        break;
    case ForceMode::Impulse:
        body.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
        break;
    case ForceMode::Acceleration: {
        // The torque that gives this angular acceleration: the inverse of the inverse inertia.
        const btVector3 inverse = body.getInvInertiaDiagLocal();
        const btMatrix3x3 basis = body.getWorldTransform().getBasis();
        // A vector times a matrix multiplies by the transpose, which turns the world torque into
        // the body's frame, where the inertia is diagonal.
        btVector3 local = t * basis;
        // An inverse inertia of 0.5 and a wanted acceleration of 3 give a torque of 6. An axis
        // that cannot turn has an inverse of 0 and gets no torque instead of a division by zero.
        for (int axis = 0; axis < 3; ++axis)
            local[axis] = inverse[axis] > 0 ? local[axis] / inverse[axis] : 0;
        body.applyTorque(basis * local);
        break;
    }
    }
    body.activate(true);
}

void RigidBody::setMass(float value) {
    mass = value;
    markChanged();
}

void RigidBody::setUseGravity(bool value) {
    useGravity = value;
    markChanged();
}

void RigidBody::setKinematic(bool value) {
    isKinematic = value;
    markChanged();
}

void RigidBody::setFreezeRotation(bool value) {
    freezeRotation = value;
    markChanged();
}

void RigidBody::movePosition(const Vec3& position) {
    // A second call before the queued position is used replaces the first.
    if (physics_)
        pendingPosition_ = position;
    else
        transform().setPosition(position);
}

void RigidBody::moveRotation(const Quat& rotation) {
    if (physics_)
        pendingRotation_ = glm::normalize(rotation);
    else
        transform().setRotation(rotation);
}

bool RigidBody::isSleeping() const {
    // Asking does not create the Bullet body; without one the answer is false.
    return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    if (!isKinematic) bullet().activate(true);
}

void RigidBody::onEnable() {
    if (!physics_) world().system<PhysicsWorld>().addBody(*this);
}

void RigidBody::onDisable() {
    if (physics_) physics_->removeBody(*this);
}

// Exposes the settings alone; velocities and queued poses are left out.
void RigidBody::reflect(ClassBuilder<RigidBody>& c) {
    c.field("mass", &RigidBody::mass);
    c.field("useGravity", &RigidBody::useGravity);
    c.field("isKinematic", &RigidBody::isKinematic);
    c.field("freezeRotation", &RigidBody::freezeRotation);
    c.field("drag", &RigidBody::drag);
    c.field("angularDrag", &RigidBody::angularDrag);
    c.field("sleepThreshold", &RigidBody::sleepThreshold);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::RigidBody, "RigidBody")
