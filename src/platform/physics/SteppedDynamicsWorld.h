#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <vector>

namespace engine {

// Bullet's discrete world with three of its per-step walks narrowed to what can move: a static solid
// (static and asleep, which Bullet never wakes) keeps its bounds and has no kinematic state, so
// still scenery costs those walks nothing, and a sleeping body is not damped and predicted each
// step. The order of the walks is Bullet's own.
class SteppedDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;

private:
    static bool canMove(const btCollisionObject& object);
    // Keeps the flags in step with Bullet's array, which swaps the last object into the gap.
    void forget(int index);

    std::vector<unsigned char> canMove_; // by index in the world's collision object array
};

} // namespace engine
