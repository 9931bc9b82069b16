#pragma once

#include "platform/core/Reflect.h"
#include "platform/physics/LayerMask.h"

#include <string>

namespace engine {

// A shot in flight, copied from a weapon's projectile template and kept in the weapon's pool.
// Every physics step it sweeps the way it flew since the last one, so fast shots do not pass
// through thin targets; what it strikes first (its owner's colliders aside) ends its flight. A
// strike on a collider tagged "Enemy" sends ChangeHealth with the negated damage up from that
// collider's object; with an explosion radius the shot then blows up, damaging what is near. A shot
// that strikes nothing ends after its lifetime. Ending switches the object off for the pool.
class Projectile : public Behaviour {
public:
    float damage = 10.f;
    float lifetime = 5.f;
    float explosionRadius = 0.f;
    LayerMask targetMask = LayerMask::everything();
    Prefab explosionEffect;
    std::string explosionSound = "explosion";
    Ref<GameObject> owner; // its colliders are passed through

    // Sends it off from where its object stands, at `velocity`.
    void launch(const Vec3& velocity, bool gravity);
    bool inFlight() const { return inFlight_; }

    void onEnable() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onCollision(Collision& collision) override;
    void onTriggerEntered(Collider& other) override;

    static void reflect(ClassBuilder<Projectile>& c);

private:
    bool belongsToOwner(const GameObject& object) const;
    void strike(GameObject& object, const Vec3& point);
    void end(const Vec3& where, bool explode);

    bool inFlight_ = false;
    float age_ = 0.f;
    Vec3 lastPosition_{0.f};
    Vec3 velocity_{0.f};
    bool gravity_ = false;
};

} // namespace engine
