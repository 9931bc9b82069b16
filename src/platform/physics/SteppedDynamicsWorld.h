#pragma once

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <vector>

namespace engine {

// Bullet's discrete world with six of its per-step walks (the two of its island manager among them,
// see SteppedIslandManager) narrowed to what can move: a static solid
// (static and asleep, which Bullet never wakes) keeps its bounds and has no kinematic state, so
// still scenery costs those walks nothing, and a sleeping body is not damped and predicted each
// step, nor has its zero velocities written again (which would count as a change of the body). The
// order of the walks is Bullet's own.
class SteppedDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    SteppedDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btConstraintSolver* solver, btCollisionConfiguration* configuration);

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;

private:
    static bool canMove(const btCollisionObject& object);
    // Keeps the index in step with Bullet's array, which moves its last object into the gap.
    void forget(int index);
    void unlistMovable(int index);
    void listMovable(int index);

    // Where in the world's collision object array the objects that can move are, in ascending order.
    std::vector<int> movable_;
};

} // namespace engine
