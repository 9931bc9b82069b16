#pragma once

#include "platform/core/Reflect.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"

#include <string>
#include <vector>

namespace engine {

// A gun. While its fire request is on (or its fire button is held) it fires at `rate` shots a
// second from its muzzle, along the muzzle's forward axis, or at the aimed-at target when there is
// one, scattered by up to `spread` degrees:
// - "ray": an instant shot; what it strikes within `range` gets ChangeHealth and then
//   ChangePlayerHealth with the negated damage, sent up through the struck object's parents;
// - "projectile": a copy of the `projectile` template flies at projectileSpeed (see Projectile);
//   copies are pooled and switched off when they end;
// - "beam": a continuous ray, shown by the `beam` object stretched from the muzzle to where it
//   ends, that delivers damage like a ray shot `rate` times a second.
// Shots pass through trigger volumes and through the shooter's own colliders (`owner`: by default
// the outermost of the unbroken chain of "Player"- or "Enemy"-tagged objects above the gun).
// A weapon with an unknown kind, no muzzle, or (for projectiles) no template, writes one line
// naming its object and does not fire.
class Weapon : public Behaviour {
public:
    std::string kind = "ray";
    bool fireRequest = false;
    float rate = 5.f; // shots (or beam damage ticks) per second
    float damage = 10.f;
    float range = 100.f;
    Ref<GameObject> muzzle;
    Prefab projectile;
    float projectileSpeed = 40.f;
    float projectileLifetime = 4.f;
    bool projectileGravity = false;
    int poolSize = 16;
    float spread = 0.f; // degrees off the aim, at most
    LayerMask targetMask = Physics::defaultRaycastLayers();
    float explosionRadius = 0.f; // projectiles blow up where they end, damaging what is within
    Prefab explosionEffect;
    std::string explosionSound = "explosion"; // the clip its projectiles' blasts play
    Ref<GameObject> beam;                     // the beam's visible object, a unit-long model along z
    std::string fireButton;                   // an input button that fires while held ("Fire"), or empty
    Ref<Component> aimSource;                 // a component with the TargetSource interface (a lock-on)
    Ref<GameObject> aimTarget;                // aimed at directly while set and active
    Ref<GameObject> owner;
    // Each shot (or beam tick) plays this clip at the muzzle; empty: the kind's own ("shot",
    // "launch", "beam").
    std::string fireSound;
    float fireVolume = 0.7f;

    void fireOn() { fireRequest = true; }
    void fireOff() { fireRequest = false; }
    // Ends the beam and the fire request; a held fire button starts it again.
    void stopBeam();
    // One shot now, whatever the rate.
    void shoot();

    bool isFiring() const;
    bool isBeaming() const { return beaming_; }
    Vec3 beamEnd() const { return beamEnd_; }
    int shotsFired() const { return shotsFired_; }
    // What the last ray shot or beam tick struck, if anything.
    GameObject* lastStruck() const { return lastStruck_.get(); }
    // The last ray shot's way, from the muzzle to where it ended, and when (scaled game time): what
    // the window draws as a tracer.
    struct RayShot {
        Vec3 from{0.f};
        Vec3 to{0.f};
        float time = -1.f;
    };
    const RayShot& lastRayShot() const { return lastShot_; }
    // The target shots go to now, or nullptr for straight ahead.
    GameObject* aimedAt() const;

    void onUpdate() override;
    void onDisable() override;

    static void reflect(ClassBuilder<Weapon>& c);

private:
    enum class Kind { Ray, Projectile, Beam, Unknown };
    Kind parsedKind() const;
    bool canFire();
    void reportOnce(int problem, const std::string& reason);
    Vec3 aimDirection(const Vec3& origin);
    void deliverRayHit(GameObject& struck);
    void fireRay(const Vec3& origin, const Vec3& direction);
    void fireProjectile(const Vec3& origin, const Vec3& direction);
    void updateBeam(bool tick);
    void showBeam(const Vec3& from, const Vec3& to);
    void hideBeam();
    GameObject& takeFromPool();
    GameObject* shooter() const;
    void playFireSound(const Vec3& at);

    bool beaming_ = false;
    bool wasFiring_ = false;
    float nextShotAt_ = 0.f;
    Vec3 beamEnd_{0.f};
    int shotsFired_ = 0;
    int reported_ = 0; // bit per problem already logged
    size_t recycle_ = 0;
    Ref<GameObject> lastStruck_;
    RayShot lastShot_;
    std::vector<Ref<GameObject>> pool_;
};

} // namespace engine
