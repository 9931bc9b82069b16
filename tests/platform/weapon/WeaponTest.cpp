/*
 * Fires guns in a small shooting range built from JSON text and checks what they strike, how
 * often, and which damage messages arrive. range() sets a gun and any additional objects into a
 * fixed layout, load() builds it and brings physics up to date, and run() turns seconds into
 * frames. Probes on the objects list the messages in the order they came. Ray, projectile and beam
 * guns are covered, with aiming, blasts, sound and input, and a parameterised suite checks guns
 * with bad settings.
 */
#include "platform/weapon/Weapon.h"

#include "platform/audio/AudioSystem.h"
#include "platform/input/InputState.h"
#include "platform/physics/Physics.h"
#include "platform/weapon/FireControl.h"
#include "platform/weapon/Projectile.h"
#include "platform/weapon/TargetSource.h"
#include "support/AudioRecorder.h"
#include "support/SceneFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;

// Receives the damage messages the way Health and PlayerHealth do, and records them.
class DamageProbe : public Behaviour {
public:
    // One entry per message, in order of arrival, so a test can check the count, the order and the
    // amounts together.
    std::vector<std::string> received;
    void ChangeHealth(float amount) {
        // The cast drops any fraction, which keeps the text short: -7.0 is stored as "ChangeHealth
        // -7". The damage values in these scenes are whole numbers, so nothing is lost.
        received.push_back("ChangeHealth " + std::to_string(static_cast<int>(amount)));
    }
    void ChangePlayerHealth(float amount) {
        received.push_back("ChangePlayerHealth " + std::to_string(static_cast<int>(amount)));
    }
    // The registered names are those of the two damage messages, so they have to stay as they are
    // for the probe to receive them.
    static void reflect(ClassBuilder<DamageProbe>& c) {
        c.method("ChangeHealth", &DamageProbe::ChangeHealth);
        c.method("ChangePlayerHealth", &DamageProbe::ChangePlayerHealth);
    }
};
ENGINE_REGISTER(DamageProbe)

// A lock-on stand-in.
class FixedTargetSource : public Behaviour, public TargetSource {
public:
    Ref<GameObject> target;
    // Makes no test of its own for a target that is switched off, so leaving such a target out is
    // up to the weapon.
    GameObject* currentTarget() const override { return target.get(); }
    static void reflect(ClassBuilder<FixedTargetSource>& c) { c.field("target", &FixedTargetSource::target); }
};
ENGINE_REGISTER(FixedTargetSource)

namespace {

// The shooter stands at the origin looking along +z, inside its own capsule, inside a trigger
// slab; the enemy stands 20 ahead with its collider on a child; a wall stands 10 to the right.
std::string range(const std::string& gun, const std::string& extra = "") {
    // The gun text becomes the component list of the object with id 2, which stands at height 1,
    // level with the centres of the hitbox and the wall. Additional objects follow the last one in
    // the list, so their text has to begin with a comma, and their ids must stay clear of 1 to 5.
    return R"({"objects": [
  {"name": "Slab", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [200, 4, 200], "isTrigger": true}]},
  {"id": 1, "name": "Shooter", "tag": "Player", "components": [
      {"type": "CapsuleCollider", "radius": 0.6, "height": 2, "center": [0, 1, 0]}, {"type": "DamageProbe"}],
   "children": [{"id": 2, "name": "Gun", "position": [0, 1, 0], "components": [)" +
           gun + R"(]}]},
  {"id": 3, "name": "Enemy", "tag": "Enemy", "position": [0, 0, 20], "components": [{"type": "DamageProbe"}],
   "children": [{"id": 4, "name": "Hitbox", "tag": "Enemy", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]}]},
  {"id": 5, "name": "Wall", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 4]}, {"type": "DamageProbe"}]}
  )" + extra +
           R"(
]})";
}

class WeaponTest : public ::testing::Test {
protected:
    // Tests call shoot() straight after loading, before any frame has run, so the colliders have
    // to be brought to their scene positions here for the first shot to find them.
    void load(const std::string& json) {
        loadSceneText(world, json, dir);
        Physics::syncTransforms();
    }
    Weapon& gun() { return *objectAt(world, "Shooter/Gun").getComponent<Weapon>(); }
    DamageProbe& probe(const char* path) { return *objectAt(world, path).getComponent<DamageProbe>(); }
    // Works at 60 frames a second, so 0.1 s is 6 frames. Rounding keeps a product that falls just
    // under a whole number from losing a frame.
    void run(float seconds) { runFrames(world, static_cast<int>(std::lround(seconds * 60.f))); }

    TempDir dir;
    World world;
    LogCapture log;
};

// The ray meets the collider on Hitbox, but the probe sits on its parent Enemy, so the messages
// have to travel up from the object that was hit.
TEST_F(WeaponTest, RayShotsReachTheHitObjectsParentsWithBothMessagesAtTheRate) {
    load(range(
        R"({"type": "Weapon", "kind": "ray", "muzzle": "#2", "rate": 5, "damage": 7, "fireRequest": true})"));
    // One second is 60 frames and a shot is due every 12, so five or six fit, depending on whether
    // the last one still falls inside.
    run(1.f);
    // At 5 a second over one second: the first at once, then every 0.2 s.
    EXPECT_GE(gun().shotsFired(), 5);
    EXPECT_LE(gun().shotsFired(), 6);
    const auto& got = probe("Enemy").received;
    // Each shot sends two messages, so the probe holds twice as many entries as there were shots.
    // The size check also guards the two lookups below.
    ASSERT_EQ(got.size(), 2u * static_cast<size_t>(gun().shotsFired()));
    EXPECT_EQ(got[0], "ChangeHealth -7");
    EXPECT_EQ(got[1], "ChangePlayerHealth -7");
    // It shot out of its own capsule and through the trigger slab without touching either.
    EXPECT_TRUE(probe("Shooter").received.empty());
    EXPECT_TRUE(log.errors().empty());

    gun().fireRequest = false;
    // With the request off, a further second must leave the count where it is.
    const int fired = gun().shotsFired();
    run(1.f);
    EXPECT_EQ(gun().shotsFired(), fired);
}

TEST_F(WeaponTest, ShotsGoToTheAimedTargetElseStraightAhead) {
    load(range(
        R"({"type": "Weapon", "kind": "ray", "muzzle": "#2", "aimSource": "#6:FixedTargetSource"})",
        R"(, {"id": 6, "name": "Lock", "components": [{"type": "FixedTargetSource", "target": "#5"}]})"));
    gun().shoot();
    // The wall stands at a right angle to the gun's forward direction, so only an aimed shot can
    // strike it. No frame passes between the two shots of this test, so shoot() does not wait for
    // the rate.
    EXPECT_EQ(gun().lastStruck(), &objectAt(world, "Wall"));
    EXPECT_THAT(probe("Wall").received, ElementsAre("ChangeHealth -10", "ChangePlayerHealth -10"));
    // A locked target that died (switched off) is no target: straight ahead again.
    objectAt(world, "Wall").setActive(false);
    // No frame runs between the switch and the shot, so physics has to be told by hand.
    Physics::syncTransforms();
    gun().shoot();
    // lastStruck() is the object with the collider, here the child Hitbox, and not the parent that
    // receives the damage.
    EXPECT_EQ(gun().lastStruck(), &objectAt(world, "Enemy/Hitbox"));
}

TEST_F(WeaponTest, SpreadScattersShotsWithinItsCone) {
    // A screen 12 ahead, cut into a middle tile (hit with no spread) and the rest.
    load(range(
        R"({"type": "Weapon", "kind": "ray", "muzzle": "#2", "spread": 10, "range": 15})",
        R"(, {"name": "Middle", "position": [0, 1, 12], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.1]}]},
                  {"name": "Ring", "position": [0, 1, 12.2], "components": [{"type": "BoxCollider", "size": [40, 40, 0.1]}]})"));
    // Middle stands just in front of Ring, so a shot near the centre counts for the tile alone.
    // The range of 15 reaches both but ends before the enemy at 19.5. A shot 10 degrees off is
    // about 2 units from the centre there, well within Ring's 20.
    int middle = 0, ring = 0;
    for (int i = 0; i < 200; ++i) {
        gun().shoot();
        ASSERT_NE(gun().lastStruck(), nullptr) << "a shot left the 10-degree cone";
        (gun().lastStruck()->name() == "Middle" ? middle : ring)++;
    }
    // The tile covers about 1.2 degrees of the 10: most shots miss it, some hit it.
    EXPECT_GT(ring, 150);
    // The scatter leaves no exact number to expect, so the bounds are loose: more than 150 of 200
    // beside the tile, and at least one on it.
    EXPECT_GT(middle, 0);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(WeaponTest, ProjectilesDamageOnlyEnemiesAndArePooled) {
    load(range(
        R"({"type": "Weapon", "kind": "projectile", "muzzle": "#2", "projectile": "#9", "projectileSpeed": 30,
                   "poolSize": 3, "rate": 10, "damage": 12, "projectileLifetime": 2})",
        R"(, {"id": 9, "name": "Bullet", "active": false, "components": [
                    {"type": "SphereCollider", "radius": 0.1}, {"type": "RigidBody", "useGravity": false}]})"));
    // At speed 30 the bullet needs about 0.65 s to the hitbox's face at 19.5, so one second is
    // enough for the strike.
    gun().shoot();
    run(1.f);
    EXPECT_THAT(probe("Enemy").received, ElementsAre("ChangeHealth -12")); // no ChangePlayerHealth
    // Aimed at the wall: an untagged object gets nothing.
    objectAt(world, "Shooter/Gun").transform().setEulerAngles({0.f, 90.f, 0.f});
    // The fourth shot comes 0.3 s after the first, when that bullet is about 9 units out and still
    // short of the wall's face at 9.5. All three copies are then in flight, so this is where a
    // pool that grew would show.
    for (int i = 0; i < 5; ++i) {
        gun().shoot();
        run(0.1f);
    }
    run(1.f);
    EXPECT_TRUE(probe("Wall").received.empty());
    // Five more shots came from a pool of three copies, all at the scene root and ended (off).
    int copies = 0;
    // The template is a root object too, but its scene text has no Projectile, so what is counted
    // are the copies the weapon made.
    for (const auto& root : world.roots())
        if (root->getComponent<Projectile>()) {
            ++copies;
            EXPECT_FALSE(root->activeSelf());
        }
    EXPECT_EQ(copies, 3);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(WeaponTest, ProjectileThatStrikesNothingEndsAfterItsLifetime) {
    load(range(
        R"({"type": "Weapon", "kind": "projectile", "muzzle": "#2", "projectile": "#9", "projectileSpeed": 10,
                   "projectileLifetime": 0.5})",
        R"(, {"id": 9, "name": "Bullet", "active": false, "components": [{"type": "SphereCollider", "radius": 0.1},
                    {"type": "RigidBody", "useGravity": false}]})"));
    // Turned about, the gun fires along -z, where only the trigger slab lies, and that must not
    // end the flight.
    objectAt(world, "Shooter/Gun").transform().setEulerAngles({0.f, 180.f, 0.f}); // nothing behind
    gun().shoot();
    GameObject* shot = nullptr;
    for (const auto& root : world.roots())
        if (root->getComponent<Projectile>()) shot = root.get();
    ASSERT_NE(shot, nullptr);
    // After 0.4 s at speed 10 the shot is about 4 units out, which leaves a margin to the -3
    // checked below. The next 0.2 s takes it past its lifetime of 0.5 s.
    run(0.4f);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_LT(shot->transform().position().z, -3.f);
    run(0.2f);
    EXPECT_FALSE(shot->activeSelf());
}

TEST_F(WeaponTest, ExplosionDamagesEveryObjectWithinItsRadiusOnce) {
    // The shot bursts at the hitbox's face, near z 19.5. Near is centred about 2 units from there,
    // inside the radius of 3, and Far about 6 units, outside it.
    load(range(
        R"({"type": "Weapon", "kind": "projectile", "muzzle": "#2", "projectile": "#9", "explosionRadius": 3,
                   "damage": 20})",
        R"(, {"id": 9, "name": "Shell", "active": false, "components": [{"type": "SphereCollider", "radius": 0.1},
                    {"type": "RigidBody", "useGravity": false}]},
                  {"name": "Near", "position": [2, 1, 19], "components": [{"type": "SphereCollider"}, {"type": "BoxCollider"},
                    {"type": "DamageProbe"}]},
                  {"name": "Far", "position": [6, 1, 19], "components": [{"type": "SphereCollider"}, {"type": "DamageProbe"}]})"));
    gun().shoot();
    run(1.5f);
    // The enemy once for the strike and once for the blast; the bystander once though it has two colliders.
    EXPECT_THAT(probe("Enemy").received, ElementsAre("ChangeHealth -20", "ChangeHealth -20"));
    EXPECT_THAT(probe("Near").received, ElementsAre("ChangeHealth -20"));
    EXPECT_TRUE(probe("Far").received.empty());
}

// The blast's clip is the weapon's, as its shot's is: "explosion" unless the scene names another.
TEST_F(WeaponTest, AProjectilesBlastPlaysTheWeaponsExplosionSound) {
    for (const char* sound : {"", "thud"}) {
        SCOPED_TRACE(sound);
        // Each sound gets a world and a recorder of its own, so the count of one started clip
        // cannot include the round before.
        World fresh;
        AudioRecorder heard;
        fresh.system<AudioSystem>().setOutput(&heard);
        // Without a name the field is left out altogether, so the weapon's default has to supply
        // "explosion".
        const std::string field = *sound ? std::string(R"(, "explosionSound": ")") + sound + "\"" : "";
        loadSceneText(fresh,
                      range(R"({"type": "Weapon", "kind": "projectile", "muzzle": "#2", "projectile": "#9",
                               "explosionRadius": 3)" +
                                field + "}",
                            R"(, {"id": 9, "name": "Shell", "active": false, "components": [
                                {"type": "SphereCollider", "radius": 0.1}, {"type": "RigidBody", "useGravity": false}]})"),
                      dir);
        // This world does not go through load() and its physics sync, so a frame runs before the
        // shot.
        fresh.tick(1.f / 30.f);
        objectAt(fresh, "Shooter/Gun").getComponent<Weapon>()->shoot();
        runFrames(fresh, 45, 1.f / 30.f);
        EXPECT_EQ(heard.started(*sound ? sound : "explosion"), 1);
        // The recorder is declared after the world and so is destroyed before it. Taking it out
        // here keeps the audio system from holding a pointer to an object that is gone.
        fresh.system<AudioSystem>().setOutput(nullptr);
    }
}

TEST_F(WeaponTest, BeamShowsToWhereItEndsDamagesAtTheRateAndStops) {
    load(range(R"({"type": "Weapon", "kind": "beam", "muzzle": "#2", "beam": "#7", "rate": 10, "damage": 1})",
               R"(, {"id": 7, "name": "Ray", "active": false, "scale": [0.1, 0.1, 1]})"));
    gun().fireOn();
    run(1.f);
    EXPECT_TRUE(gun().isBeaming());
    EXPECT_TRUE(objectAt(world, "Ray").activeSelf());
    // The hitbox is centred at z 20 and is 1 deep, so its near face is at 19.5. The beam object is
    // scaled to that same length along z.
    EXPECT_NEAR(gun().beamEnd().z, 19.5f, 0.05f);                                // the hitbox's face
    EXPECT_NEAR(objectAt(world, "Ray").transform().localScale().z, 19.5f, 0.1f); // from the muzzle at z 0
    // Each damage tick sends both messages, so half the entries is the number of ticks: at 10 a
    // second, ten or eleven in one second.
    const size_t ticks = probe("Enemy").received.size() / 2;
    EXPECT_GE(ticks, 10u);
    EXPECT_LE(ticks, 11u);

    gun().stopBeam();
    // Stopping has to clear the request that keeps the gun firing as well as hide the beam; the
    // half second run below then adds no ticks.
    EXPECT_FALSE(gun().fireRequest);
    EXPECT_FALSE(objectAt(world, "Ray").activeSelf());
    run(0.5f);
    EXPECT_EQ(probe("Enemy").received.size() / 2, ticks);
}

TEST_F(WeaponTest, FireButtonAndTheTouchControlFireWhileHeld) {
    load(range(R"({"type": "Weapon", "kind": "ray", "muzzle": "#2", "fireButton": "Fire", "rate": 10})",
               R"(, {"id": 8, "name": "FireButton", "components": [{"type": "FireControl"}]})"));
    InputState& input = world.system<InputState>();
    input.pressButton("Fire");
    run(0.5f);
    input.releaseButton("Fire");
    // The shot counter keeps rising through the test, so this value is the base from which the
    // touch control's shots are counted. Half a second at 10 a second gives at least five.
    const int byKey = gun().shotsFired();
    EXPECT_GE(byKey, 5);
    run(0.5f);
    EXPECT_EQ(gun().shotsFired(), byKey);

    // The control's scene text names no button, yet pressing it has to fire the gun that listens
    // to "Fire".
    FireControl& touch = *objectAt(world, "FireButton").getComponent<FireControl>();
    touch.press();
    run(0.5f);
    // Switching the control off (the interface hidden) lets go of the button.
    objectAt(world, "FireButton").setActive(false);
    const int byTouch = gun().shotsFired();
    EXPECT_GE(byTouch - byKey, 5);
    run(0.5f);
    EXPECT_EQ(gun().shotsFired(), byTouch);
}

// One faulty gun setup. The name becomes part of the test's name, so it has to be made of letters
// and digits; the reason is the middle part of the expected error line.
struct BrokenGun {
    const char* name;
    const char* gun;
    const char* reason;
};

// Test names and failure messages show the case by its name.
void PrintTo(const BrokenGun& c, std::ostream* out) {
    *out << c.name;
}

// Takes over the range, the helpers and the log capture from WeaponTest and adds the faulty gun as
// the parameter.
class WeaponBadInputTest : public WeaponTest, public ::testing::WithParamInterface<BrokenGun> {};

TEST_P(WeaponBadInputTest, OneLineNamesTheGunAndTheReasonAndTheRestRuns) {
    // A working gun stands beside the faulty one and is its own muzzle. Its shots show that one
    // bad weapon does not stop the others.
    load(range(GetParam().gun, R"(, {"id": 10, "name": "Good", "components": [
        {"type": "Weapon", "kind": "ray", "muzzle": "#10", "fireRequest": true}]})"));
    run(1.f);
    // The faulty gun is asked to fire for a whole second, yet the error may come once, not on
    // every frame. The check stops the test if there is no line to read below.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              std::string("Weapon on \"Shooter/Gun\": ") + GetParam().reason + "; it does not fire");
    EXPECT_EQ(gun().shotsFired(), 0);
    EXPECT_GT(objectAt(world, "Good").getComponent<Weapon>()->shotsFired(), 0);
}

// Every gun here has fireRequest set, so a count of zero shots comes from the fault and not from a
// missing trigger.
INSTANTIATE_TEST_SUITE_P(
    Guns, WeaponBadInputTest,
    ::testing::Values(
        BrokenGun{"NoMuzzle", R"({"type": "Weapon", "kind": "ray", "fireRequest": true})", "no muzzle"},
        BrokenGun{"NoTemplate",
                  R"({"type": "Weapon", "kind": "projectile", "muzzle": "#2", "fireRequest": true})",
                  "no projectile template"},
        BrokenGun{"UnknownKind",
                  R"({"type": "Weapon", "kind": "laser", "muzzle": "#2", "fireRequest": true})",
                  "unknown kind \"laser\" (ray, projectile or beam)"}),
    [](const ::testing::TestParamInfo<BrokenGun>& info) { return info.param.name; });

} // namespace
