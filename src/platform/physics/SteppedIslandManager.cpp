/*
 * Numbers the bodies that can join an island, lets Bullet unite those that touch, then writes each
 * body's island back to it. The two walks must see the same movable_ list and body flags, since
 * each recounts the numbers from zero.
 */
#include "platform/physics/SteppedIslandManager.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace engine {

void SteppedIslandManager::settleStill(btCollisionObject& object) {
    object.setHitFraction(btScalar(1.));
    object.setIslandTag(-1);
    object.setCompanionId(-2);
}

void SteppedIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    // Only bodies that are neither static nor kinematic are numbered, in the array's order.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (const int i : movable_) {
        btCollisionObject* object = objects[i];
        // With movable_ {0, 2, 5} and a kinematic object at 2, objects 0 and 5 get tags 0 and 1.
        if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(btScalar(1.));
    }
    // One set per numbered body, made before findUnions joins them by tag.
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void SteppedIslandManager::storeIslandActivationState(btCollisionWorld* world) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (const int i : movable_) {
        btCollisionObject* object = objects[i];
        if (object->isStaticOrKinematicObject()) {
            object->setIslandTag(-1);
            object->setCompanionId(-2);
            continue;
        }
        // Bodies in one set share its root as their tag.
        object->setIslandTag(getUnionFind().find(index));
        // Where the object is in the world's array, for the islands' sort.
        getUnionFind().getElement(index).m_sz = i;
        object->setCompanionId(-1);
        ++index;
    }
}

} // namespace engine
