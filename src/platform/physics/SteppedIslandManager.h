#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <vector>

namespace engine {

// Bullet's island manager with its two walks of every collision object narrowed to those that can
// move: a static solid keeps the island tag, companion and hit fraction Bullet gives it (the world
// sets them once as it is added), so still scenery costs the per-step walks nothing. The islands,
// their numbering and their order are Bullet's own.
class SteppedIslandManager : public btSimulationIslandManager {
public:
    // `movable`: where in the world's array the objects that can move are, in ascending order.
    explicit SteppedIslandManager(const std::vector<int>& movable) : movable_(movable) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;
    // What both walks leave on an object that cannot move.
    static void settleStill(btCollisionObject& object);

private:
    const std::vector<int>& movable_;
};

} // namespace engine
