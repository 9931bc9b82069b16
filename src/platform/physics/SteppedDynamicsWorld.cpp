#include "platform/physics/SteppedDynamicsWorld.h"

#include "platform/physics/SteppedIslandManager.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <algorithm>
#include <cstring>
#include <new>

namespace engine {
namespace {

// All four floats zero with no sign bit: writing zero again would change nothing but the revision.
bool isZero(const btVector3& v) {
    static const btVector3 zero(0, 0, 0);
    return std::memcmp(&v, &zero, sizeof v) == 0;
}

} // namespace

SteppedDynamicsWorld::SteppedDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                           btConstraintSolver* solver,
                                           btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The world owns its island manager and frees it as Bullet allocates it; this one takes its place.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(SteppedIslandManager), 16);
    m_islandManager = new (memory) SteppedIslandManager(movable_);
}

bool SteppedDynamicsWorld::canMove(const btCollisionObject& object) {
    return !(object.isStaticObject() && object.getActivationState() == ISLAND_SLEEPING);
}

void SteppedDynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    // A new object goes to the end of the array, after every listed one.
    if (canMove(*object))
        movable_.push_back(object->getWorldArrayIndex());
    else
        SteppedIslandManager::settleStill(*object);
}

void SteppedDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // A body goes through removeRigidBody, which keeps the index.
    if (btRigidBody::upcast(object)) {
        btDiscreteDynamicsWorld::removeCollisionObject(object);
        return;
    }
    const int index = object->getWorldArrayIndex();
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    forget(index);
}

void SteppedDynamicsWorld::removeRigidBody(btRigidBody* body) {
    const int index = body->getWorldArrayIndex();
    btDiscreteDynamicsWorld::removeRigidBody(body);
    forget(index);
}

void SteppedDynamicsWorld::forget(int index) {
    if (index < 0) return;
    // Bullet moved its last object (which was at the array's new size) to `index`.
    const int last = m_collisionObjects.size();
    unlistMovable(index);
    if (index == last) return;
    const auto moved = std::lower_bound(movable_.begin(), movable_.end(), last);
    if (moved == movable_.end() || *moved != last) return;
    movable_.erase(moved);
    listMovable(index);
}

void SteppedDynamicsWorld::unlistMovable(int index) {
    const auto at = std::lower_bound(movable_.begin(), movable_.end(), index);
    if (at != movable_.end() && *at == index) movable_.erase(at);
}

void SteppedDynamicsWorld::listMovable(int index) {
    movable_.insert(std::lower_bound(movable_.begin(), movable_.end(), index), index);
}

void SteppedDynamicsWorld::updateAabbs() {
    for (const int i : movable_) {
        btCollisionObject* object = m_collisionObjects[i];
        if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
    }
}

void SteppedDynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Kinematic bodies are among the non-static ones, and only bodies have a kinematic state.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void SteppedDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Bullet damps every dynamic body and predicts where it goes, asleep or not. A sleeping body was
    // brought to rest as it fell asleep, so damping leaves it as it is, and a body woken during a
    // step is integrated from its own pose, as the prediction is made again at the next step.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void SteppedDynamicsWorld::updateActivationState(btScalar timeStep) {
    // Bullet's own rule, except that a sleeping body's velocities, zeroed as it fell asleep, are
    // written only while they are not zero yet.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->updateDeactivation(timeStep);
        if (!body->wantsSleeping()) {
            if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
            continue;
        }
        if (body->isStaticOrKinematicObject()) {
            body->setActivationState(ISLAND_SLEEPING);
            continue;
        }
        if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() != ISLAND_SLEEPING) continue;
        if (!isZero(body->getAngularVelocity())) body->setAngularVelocity(btVector3(0, 0, 0));
        if (!isZero(body->getLinearVelocity())) body->setLinearVelocity(btVector3(0, 0, 0));
    }
}

} // namespace engine
