/*
 * Turns a fire request or a held button into timed shots. Each frame onUpdate() works out how many
 * shots are due from nextShotAt_, then hands them to shoot() or, for a beam, to updateBeam(). Both
 * take the muzzle's position and a direction from aimDirection(); rays and beam ticks deliver
 * damage at once, while projectiles are taken from a pool, filled with the weapon's settings and
 * launched. canFire() has to pass first, since the code after it uses the muzzle and the template
 * unchecked.
 */
#include "platform/weapon/Weapon.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/weapon/DamageMessages.h"
#include "platform/weapon/Projectile.h"
#include "platform/weapon/ShotRay.h"
#include "platform/weapon/TargetSource.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Powers of two, so that reported_ can hold them all as bits: an unknown kind and a missing muzzle
// together make 3.
enum Problem { UnknownKind = 1, NoMuzzle = 2, NoTemplate = 4 };
constexpr int maxShotsPerFrame = 4;

bool isActorTag(const GameObject& o) {
    return o.compareTag("Player") || o.compareTag("Enemy");
}

// Where to aim at an object: the middle of its first collider, else a metre above its origin.
Vec3 aimPointOf(GameObject& target) {
    // The collider's centre is in its own local space, so it goes through the collider's
    // transform, which may be that of a child.
    if (auto* collider = target.getComponentInChildren<Collider>())
        return collider->transform().transformPoint(collider->center);
    return target.transform().position() + Vec3(0.f, 1.f, 0.f);
}

} // namespace

Weapon::Kind Weapon::parsedKind() const {
    if (kind == "ray") return Kind::Ray;
    if (kind == "projectile") return Kind::Projectile;
    if (kind == "beam") return Kind::Beam;
    return Kind::Unknown;
}

// Untagged objects below the first tagged one are skipped; the first untagged one above it ends
// the search. For gun, hand, "Player", "Player", level, going up, the result is the second
// "Player". With no tag at all the gun itself is the shooter.
GameObject* Weapon::shooter() const {
    if (GameObject* set = owner.get()) return set;
    // The outermost object of the unbroken run of actor tags above the gun is the shooter.
    GameObject* top = nullptr;
    for (GameObject* o = &gameObject(); o; o = o->parent()) {
        if (isActorTag(*o))
            top = o;
        else if (top)
            break;
    }
    return top ? top : &gameObject();
}

void Weapon::reportOnce(int problem, const std::string& reason) {
    // The bits are not cleared again, so a problem that is cured and comes back later stays
    // silent.
    if (reported_ & problem) return;
    reported_ |= problem;
    Log::error("Weapon on \"" + gameObject().path() + "\": " + reason + "; it does not fire");
}

bool Weapon::canFire() {
    const Kind k = parsedKind();
    if (k == Kind::Unknown) {
        reportOnce(UnknownKind, "unknown kind \"" + kind + "\" (ray, projectile or beam)");
        return false;
    }
    if (!muzzle) {
        reportOnce(NoMuzzle, "no muzzle");
        return false;
    }
    if (k == Kind::Projectile && !projectile) {
        reportOnce(NoTemplate, "no projectile template");
        return false;
    }
    return true;
}

GameObject* Weapon::aimedAt() const {
    if (GameObject* direct = aimTarget.get(); direct && direct->activeInHierarchy()) return direct;
    // The cast gives null both for an unset source and for a component without the interface, and
    // the aim then falls back to straight ahead.
    if (auto* source = dynamic_cast<TargetSource*>(aimSource.get()))
        if (GameObject* locked = source->currentTarget(); locked && locked->activeInHierarchy())
            return locked;
    return nullptr;
}

bool Weapon::isFiring() const {
    return fireRequest || (!fireButton.empty() && Input::getButton(fireButton));
}

Vec3 Weapon::aimDirection(const Vec3& origin) {
    Vec3 direction = muzzle->transform().forward();
    if (GameObject* target = aimedAt()) {
        const Vec3 toTarget = aimPointOf(*target) - origin;
        // A target practically at the muzzle has no usable direction, and normalizing a zero
        // vector gives NaN, so the muzzle's forward is kept.
        if (glm::length(toTarget) > 1e-3f) direction = glm::normalize(toTarget);
    }
    if (spread <= 0.f) return direction;
    // A turn of up to `spread` degrees about a random axis across the aim.
    Random& random = world().random();
    // Any vector across the aim will do as a start: for an aim along z, up crossed with it gives
    // x. Near the vertical that cross product shrinks to zero, so the right axis stands in.
    const Vec3 side =
        std::abs(direction.y) < 0.99f ? glm::normalize(glm::cross(axes::up, direction)) : axes::right;
    const Vec3 across = glm::angleAxis(glm::radians(random.uniform(0.f, 360.f)), direction) * side;
    // The first angle picks which way the shot strays, this one how far: with spread 4 it leaves
    // the aim by 0 to 4 degrees.
    return glm::angleAxis(glm::radians(random.uniform(0.f, spread)), across) * direction;
}

void Weapon::deliverRayHit(GameObject& struck) {
    lastStruck_ = &struck;
    // The first message may kill and switch the object off; a reference notices a destruction.
    Ref<GameObject> target(struck);
    target->sendMessageUpwards(DamageMessages::changeHealth, Arg(-damage));
    if (GameObject* still = target.get())
        still->sendMessageUpwards(DamageMessages::changePlayerHealth, Arg(-damage));
}

void Weapon::fireRay(const Vec3& origin, const Vec3& direction) {
    RaycastHit hit;
    const bool struck = ShotRay::cast(origin, direction, range, targetMask, shooter(), hit);
    // A miss is recorded as ending at full range, so the shot has an end point either way. Beam
    // ticks do not write this record; they keep beamEnd_ instead.
    lastShot_ = {origin, struck ? hit.point : origin + direction * range, Time::time()};
    if (struck)
        deliverRayHit(*hit.gameObject);
    else
        lastStruck_.reset();
}

GameObject& Weapon::takeFromPool() {
    for (const Ref<GameObject>& pooled : pool_)
        if (GameObject* shot = pooled.get(); shot && !shot->activeSelf()) return *shot;
    // Destroyed shots are dropped before the size is compared, so they do not use up places, and
    // the recycling below finds only live references.
    pool_.erase(
        std::remove_if(pool_.begin(), pool_.end(), [](const Ref<GameObject>& r) { return r.isNone(); }),
        pool_.end());
    if (static_cast<int>(pool_.size()) >= std::max(poolSize, 1)) {
        // Every shot is in flight: the oldest one is taken back.
        GameObject& oldest = *pool_[recycle_++ % pool_.size()];
        oldest.setActive(false);
        return oldest;
    }
    GameObject& made = projectile.instantiate();
    // Kept off until fireProjectile() has placed it and filled in its fields.
    made.setActive(false);
    if (!made.getComponent<Projectile>()) made.addComponent<Projectile>();
    pool_.emplace_back(made);
    return made;
}

void Weapon::fireProjectile(const Vec3& origin, const Vec3& direction) {
    GameObject& shot = takeFromPool();
    shot.transform().setPosition(origin);
    shot.transform().setRotation(lookRotation(direction));
    Projectile& flight = *shot.getComponent<Projectile>();
    flight.damage = damage;
    flight.lifetime = projectileLifetime;
    flight.explosionRadius = explosionRadius;
    flight.explosionEffect = explosionEffect;
    flight.explosionSound = explosionSound;
    flight.targetMask = targetMask;
    flight.owner = shooter();
    // Switched on only after it is placed, because the projectile notes its position as the start
    // of its sweep when enabled. launch() follows, since enabling alone does not start a flight.
    shot.setActive(true);
    flight.launch(direction * projectileSpeed, projectileGravity);
}

// Can be called from outside as well as from onUpdate(), hence its own canFire() check. It leaves
// nextShotAt_ alone, so an extra shot does not delay the regular ones. For a beam weapon it fires
// a single instant ray and shows no beam.
void Weapon::shoot() {
    if (!canFire()) return;
    const Vec3 origin = muzzle->transform().position();
    const Vec3 direction = aimDirection(origin);
    ++shotsFired_;
    playFireSound(origin);
    switch (parsedKind()) {
    case Kind::Ray:
    case Kind::Beam:
        fireRay(origin, direction);
        break;
    case Kind::Projectile:
        fireProjectile(origin, direction);
        break;
    case Kind::Unknown:
        break;
    }
}

void Weapon::showBeam(const Vec3& from, const Vec3& to) {
    GameObject* shown = beam.get();
    if (!shown) return;
    const Vec3 way = to - from;
    const float length = glm::length(way);
    if (length > 1e-4f) shown->transform().setRotation(lookRotation(way / length));
    // The model is placed by its middle and is one unit long, so for a beam from z 0 to z 10 it
    // sits at 5 with a z scale of 10.
    shown->transform().setPosition(from + way * 0.5f);
    Vec3 scale = shown->transform().localScale();
    scale.z = length;
    shown->transform().setLocalScale(scale);
    if (!shown->activeSelf()) shown->setActive(true);
}

void Weapon::hideBeam() {
    beaming_ = false;
    if (GameObject* shown = beam.get(); shown && shown->activeSelf()) shown->setActive(false);
}

// Without a tick it only redraws the beam; a tick also counts a shot, plays the sound and deals
// damage. Each call aims afresh, so with spread the beam drawn is that of the last call in the
// frame.
void Weapon::updateBeam(bool tick) {
    const Vec3 origin = muzzle->transform().position();
    const Vec3 direction = aimDirection(origin);
    RaycastHit hit;
    const bool struck = ShotRay::cast(origin, direction, range, targetMask, shooter(), hit);
    beamEnd_ = struck ? hit.point : origin + direction * range;
    beaming_ = true;
    showBeam(origin, beamEnd_);
    if (!tick) return;
    ++shotsFired_;
    playFireSound(origin);
    if (struck)
        deliverRayHit(*hit.gameObject);
    else
        lastStruck_.reset();
}

void Weapon::playFireSound(const Vec3& at) {
    // A copy, because the clip is moved from below and fireSound has to keep its value.
    std::string clip = fireSound;
    if (clip.empty())
        clip = parsedKind() == Kind::Projectile ? "launch" : parsedKind() == Kind::Beam ? "beam" : "shot";
    world().system<AudioSystem>().play(
        {.clip = std::move(clip), .volume = fireVolume, .spatial = true, .at = at, .farDistance = 90.f});
}

void Weapon::stopBeam() {
    fireRequest = false;
    wasFiring_ = false;
    hideBeam();
}

void Weapon::onUpdate() {
    const bool firing = isFiring();
    if (!firing) {
        wasFiring_ = false;
        if (beaming_) hideBeam();
        return;
    }
    if (!canFire()) return;
    const float now = Time::time();
    // With a rate of 0 or less the next shot lies at infinity, so only the first one is fired.
    const float interval = rate > 0.f ? 1.f / rate : std::numeric_limits<float>::infinity();
    // A new burst fires at once; a held trigger keeps the rhythm without catching up on idle time.
    if (!wasFiring_) nextShotAt_ = std::max(nextShotAt_, now);
    wasFiring_ = true;
    int shots = 0;
    // Fires what fell due since the last frame. At rate 5, with nextShotAt_ 1.0 and now 1.5, the
    // shots due at 1.0, 1.2 and 1.4 go out together and the next is due at 1.6.
    while (now >= nextShotAt_ && shots < maxShotsPerFrame) {
        ++shots;
        nextShotAt_ += interval;
    }
    // After a long frame the rest is dropped: had now been 2.0, four shots would leave nextShotAt_
    // at 1.8, and it is moved on to 2.2.
    if (now >= nextShotAt_) nextShotAt_ = now + interval;
    if (parsedKind() == Kind::Beam) {
        // Runs every frame, even with no tick due, so the beam follows the muzzle and the target
        // smoothly between ticks.
        updateBeam(false);
        for (int i = 0; i < shots; ++i)
            updateBeam(true);
        return;
    }
    for (int i = 0; i < shots; ++i)
        shoot();
}

void Weapon::onDisable() {
    wasFiring_ = false;
    hideBeam();
}

void Weapon::reflect(ClassBuilder<Weapon>& c) {
    c.field("kind", &Weapon::kind);
    c.field("fireRequest", &Weapon::fireRequest);
    c.field("rate", &Weapon::rate);
    c.field("damage", &Weapon::damage);
    c.field("range", &Weapon::range);
    c.field("muzzle", &Weapon::muzzle);
    c.field("projectile", &Weapon::projectile);
    c.field("projectileSpeed", &Weapon::projectileSpeed);
    c.field("projectileLifetime", &Weapon::projectileLifetime);
    c.field("projectileGravity", &Weapon::projectileGravity);
    c.field("poolSize", &Weapon::poolSize);
    c.field("spread", &Weapon::spread);
    c.field("targetMask", &Weapon::targetMask);
    c.field("explosionRadius", &Weapon::explosionRadius);
    c.field("explosionEffect", &Weapon::explosionEffect);
    c.field("explosionSound", &Weapon::explosionSound);
    c.field("beam", &Weapon::beam);
    c.field("fireButton", &Weapon::fireButton);
    c.field("aimSource", &Weapon::aimSource);
    c.field("aimTarget", &Weapon::aimTarget);
    c.field("owner", &Weapon::owner);
    c.field("fireSound", &Weapon::fireSound);
    c.field("fireVolume", &Weapon::fireVolume);
    c.method("fireOn", &Weapon::fireOn);
    c.method("fireOff", &Weapon::fireOff);
    c.method("stopBeam", &Weapon::stopBeam);
    c.method("shoot", &Weapon::shoot);
}

} // namespace engine

ENGINE_REGISTER_AS(engine::Weapon, "Weapon")
