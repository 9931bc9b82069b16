/*
 * Carries a shot from launch to its end. A hit can be reported by the sweep in the physics step,
 * by a collision or by a trigger contact; all three meet in strike(), which, like the lifetime
 * check, leads to end(), where the shot may explode and is switched off. They share inFlight_:
 * once it is false, later steps and contacts do nothing until the next launch.
 */
#include "platform/weapon/Projectile.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RigidBody.h"
#include "platform/weapon/DamageMessages.h"
#include "platform/weapon/Explosion.h"
#include "platform/weapon/ShotRay.h"

namespace engine {

// A pooled shot is moved while it is off, so the sweep has to start from the new place, not from
// where the last flight ended.
void Projectile::onEnable() {
    age_ = 0.f;
    lastPosition_ = transform().position();
}

void Projectile::launch(const Vec3& velocity, bool gravity) {
    inFlight_ = true;
    age_ = 0.f;
    lastPosition_ = transform().position();
    velocity_ = velocity;
    gravity_ = gravity;
    if (auto* body = getComponent<RigidBody>()) {
        body->setUseGravity(gravity);
        body->setVelocity(velocity);
        // A reused body may still spin from its last flight.
        body->setAngularVelocity(Vec3(0.f));
    }
}

bool Projectile::belongsToOwner(const GameObject& object) const {
    return ShotRay::isPartOf(object, owner.get()) || ShotRay::isPartOf(object, &gameObject());
}

void Projectile::onUpdate() {
    if (!inFlight_) return;
    age_ += Time::deltaTime();
    if (age_ >= lifetime) end(transform().position(), true);
}

void Projectile::onPhysicsStep() {
    if (!inFlight_) return;
    // A shot without a body flies by itself.
    if (!getComponent<RigidBody>()) {
        const float step = Time::deltaTime();
        // Velocity changes before position: flying level with gravity 10 down and a step of 0.02
        // s, the shot gains 0.2 of downward speed and drops 0.004 in that same step.
        if (gravity_) velocity_ += Physics::gravity() * step;
        transform().setPosition(transform().position() + velocity_ * step);
    }
    // The way flown in the last step; the first step after a launch has nothing to sweep yet.
    const Vec3 to = transform().position();
    const Vec3 from = lastPosition_;
    lastPosition_ = to;
    RaycastHit hit;
    if (ShotRay::cast(from, to - from, glm::length(to - from), targetMask, owner.get(), hit, &gameObject()))
        strike(*hit.gameObject, hit.point);
}

void Projectile::onCollision(Collision& collision) {
    if (inFlight_ && collision.gameObject && !belongsToOwner(*collision.gameObject))
        strike(*collision.gameObject, collision.point);
}

void Projectile::onTriggerEntered(Collider& other) {
    if (inFlight_ && !other.isTrigger && !belongsToOwner(other.gameObject()))
        strike(other.gameObject(), transform().position());
}

void Projectile::strike(GameObject& object, const Vec3& point) {
    if (!inFlight_) return;
    // Cleared before the message goes out, so a second contact reported meanwhile or in the same
    // step deals no further damage.
    inFlight_ = false;
    if (object.compareTag("Enemy")) object.sendMessageUpwards(DamageMessages::changeHealth, Arg(-damage));
    end(point, true);
}

void Projectile::end(const Vec3& where, bool explode) {
    inFlight_ = false;
    if (explode && (explosionRadius > 0.f || explosionEffect))
        Explosion::detonate(where, explosionRadius, damage, targetMask, explosionEffect, explosionSound);
    if (auto* body = getComponent<RigidBody>()) body->setVelocity(Vec3(0.f));
    // Being inactive is what marks the shot as free for the weapon's pool, so this comes last,
    // after the blast has used its fields.
    gameObject().setActive(false);
}

void Projectile::reflect(ClassBuilder<Projectile>& c) {
    c.field("damage", &Projectile::damage);
    c.field("lifetime", &Projectile::lifetime);
    c.field("explosionRadius", &Projectile::explosionRadius);
    c.field("targetMask", &Projectile::targetMask);
    c.field("explosionEffect", &Projectile::explosionEffect);
    c.field("explosionSound", &Projectile::explosionSound);
    c.field("owner", &Projectile::owner);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Projectile, "Projectile")
