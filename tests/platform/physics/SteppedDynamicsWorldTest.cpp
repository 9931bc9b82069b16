// The narrowed per-step walks of the physics world's Bullet world: its index of what can move
// follows Bullet's array through any order of additions and removals, and a sleeping body is left
// as it is.
#include "platform/physics/SteppedDynamicsWorld.h"

#include "PhysicsFixture.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <array>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace engine;
using namespace physics_testing;

namespace {

// addOrRemoveOne casts a number from 0 to 2 to this type, so the three must keep their default
// values, and a fourth kind would need its modulus changed too.
enum class Kind { Still, Kinematic, Body };

// The world keeps a bare pointer to the object, so the object has to leave the world before this
// is erased or destroyed.
struct Made {
    Kind kind;
    std::unique_ptr<btCollisionObject> object;
    btVector3 placedAt;
};

// A bare Bullet world without a scene around it. The destructor's body takes the remaining objects
// out while the world, broadphase and shape are still alive; the members go after it in reverse
// order, so the world is destroyed before the parts it was given.
class MovableIndexTest : public ::testing::Test {
protected:
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btSphereShape sphere{0.5f};
    std::vector<Made> made;

    // Bullet refreshes the bounds of all objects by default. With that switched off it passes over
    // sleeping ones, which is what the bounds test relies on.
    MovableIndexTest() { world.setForceUpdateAllAabbs(false); }
    ~MovableIndexTest() override {
        for (Made& m : made)
            remove(m);
    }

    void add(Kind kind, const btVector3& at) {
        Made m{kind, nullptr, at};
        if (kind == Kind::Body) {
            // There is no motion state, so the transform set below is what places the body. It is
            // set before the add because Bullet makes the broadphase bounds from it then.
            btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &sphere);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            body->forceActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            m.object = std::move(body);
        } else {
            m.object = std::make_unique<btCollisionObject>();
            m.object->setCollisionShape(&sphere);
            m.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            const bool still = kind == Kind::Still;
            m.object->setCollisionFlags(still ? btCollisionObject::CF_STATIC_OBJECT
                                              : btCollisionObject::CF_KINEMATIC_OBJECT);
            // A sleeping object is not active, so its bounds are left alone; a kinematic one never
            // dozes off and is brought along at each update.
            m.object->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            world.addCollisionObject(m.object.get(), 1, -1);
        }
        made.push_back(std::move(m));
    }
    // Mostly additions while there are few, then about one removal in three, from anywhere in
    // Bullet's array.
    template <class Place> void addOrRemoveOne(std::mt19937& random, Place somewhere) {
        // Below four objects this adds without drawing for the choice. After that a round gains
        // about 2/3 - 1/3 = 1/3 of an object, so 300 rounds end near a hundred.
        if (made.size() < 4 || random() % 3 != 0) {
            add(static_cast<Kind>(random() % 3), somewhere());
            return;
        }
        // Bullet fills the hole of a removed object with the last one of its array, whose index
        // changes. Picking from anywhere makes an index of movable objects follow such swaps.
        const size_t victim = random() % made.size();
        remove(made[victim]);
        made.erase(made.begin() + static_cast<std::ptrdiff_t>(victim));
    }
    void remove(Made& m) {
        if (auto* body = btRigidBody::upcast(m.object.get()))
            world.removeRigidBody(body);
        else
            world.removeCollisionObject(m.object.get());
    }
    // Bullet widens the bounds equally on both sides, so their middle is the sphere's centre
    // whatever the margin.
    static btVector3 boxCentre(const btCollisionObject& o) {
        return (o.getBroadphaseHandle()->m_aabbMin + o.getBroadphaseHandle()->m_aabbMax) * 0.5f;
    }
};

TEST_F(MovableIndexTest, TheBoundsOfWhatMovesFollowItThroughAnyOrderOfChanges) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-50.f, 50.f);
    auto somewhere = [&] { return btVector3(coordinate(random), coordinate(random), coordinate(random)); };
    for (int round = 0; round < 300; ++round) {
        addOrRemoveOne(random, somewhere);
        // Everything is moved; only what can move has its bounds brought along.
        for (Made& m : made) {
            const btVector3 to = somewhere();
            // A body's bounds also hold where it was interpolated from.
            m.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to));
            m.object->setInterpolationWorldTransform(btTransform(btQuaternion::getIdentity(), to));
            // A still object's transform has moved as well, but its expected place stays where it
            // was added: bounds that followed it would fail the check below.
            if (m.kind != Kind::Still) m.placedAt = to;
        }
        world.updateAabbs();
        for (const Made& m : made) {
            const btVector3 centre = boxCentre(*m.object);
            ASSERT_NEAR(centre.distance(m.placedAt), 0.f, 1e-3f)
                << "round " << round << ", object " << m.object->getWorldArrayIndex();
        }
    }
}

// What an island manager leaves on the world: each object's tag, companion and hit fraction, and
// the union-find's elements.
std::vector<std::array<float, 3>> islandsOf(btCollisionWorld& world, btSimulationIslandManager& manager) {
    // The first call numbers the movable objects and unites those that overlap; the second turns
    // the resulting roots into tags, so the two cannot trade places.
    manager.updateActivationState(&world, world.getDispatcher());
    manager.storeIslandActivationState(&world);
    std::vector<std::array<float, 3>> found;
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        found.push_back({static_cast<float>(objects[i]->getIslandTag()),
                         static_cast<float>(objects[i]->getCompanionId()), objects[i]->getHitFraction()});
    btUnionFind& find = manager.getUnionFind();
    // An element fills two of the three places and -1 pads the third. Small whole numbers are
    // exact as floats, so rows compare with ==.
    for (int i = 0; i < find.getNumElements(); ++i)
        found.push_back(
            {static_cast<float>(find.getElement(i).m_id), static_cast<float>(find.getElement(i).m_sz), -1.f});
    return found;
}

TEST_F(MovableIndexTest, TheIslandsAreBulletsOwnThroughAnyOrderOfChanges) {
    std::mt19937 random(8);
    // A small space, so that bodies touch each other and the scenery and islands form.
    std::uniform_real_distribution<float> coordinate(-3.f, 3.f);
    auto somewhere = [&] { return btVector3(coordinate(random), coordinate(random), coordinate(random)); };
    btSimulationIslandManager bullets;
    for (int round = 0; round < 120; ++round) {
        addOrRemoveOne(random, somewhere);
        // With no substeps allowed, Bullet takes the whole 0.02 s as one step, which also
        // refreshes the overlapping pairs both managers read.
        world.stepSimulation(0.02f, 0);
        const auto expected = islandsOf(world, bullets);
        // Whatever the manager of the world finds to reset, it must end where Bullet's does.
        for (Made& m : made)
            if (m.kind != Kind::Still) {
                // The reference manager has just written its results on these same objects. Unless
                // they are spoiled here, a manager that wrote nothing would seem to agree.
                m.object->setIslandTag(77);
                m.object->setCompanionId(77);
                m.object->setHitFraction(0.5f);
            }
        ASSERT_EQ(islandsOf(world, *world.getSimulationIslandManager()), expected) << "round " << round;
    }
}

class SleepingBodyTest : public PhysicsTest {};

TEST_F(SleepingBodyTest, ABodyAsleepIsNotWrittenToFromStepToStep) {
    load(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]}
    ]})");
    RigidBody& crate = component<RigidBody>("Crate");
    for (int i = 0; i < 500 && !crate.isSleeping(); ++i)
        steps(1);
    ASSERT_TRUE(crate.isSleeping());
    const btCollisionObjectArray& objects = physics().bulletWorld().getCollisionObjectArray();
    const btCollisionObject* bullet = nullptr;
    for (int i = 0; i < objects.size(); ++i)
        if (btRigidBody::upcast(objects[i]) && objects[i]->getUserPointer() == &crate) bullet = objects[i];
    ASSERT_NE(bullet, nullptr);
    steps(1);
    // Bullet raises this counter in setters such as those for transform and velocity, so an equal
    // value 50 steps later means none of them ran. The step before it lets the writes of falling
    // asleep pass first.
    const int revision = bullet->getUpdateRevisionInternal();
    steps(50);
    EXPECT_TRUE(crate.isSleeping());
    EXPECT_EQ(bullet->getUpdateRevisionInternal(), revision);
    EXPECT_EQ(crate.velocity(), Vec3(0.f));
    // Woken, it is a body like any other again.
    crate.setVelocity({0.f, 2.f, 0.f});
    steps(5);
    EXPECT_GT(position("Crate").y, 0.55f);
}

} // namespace
