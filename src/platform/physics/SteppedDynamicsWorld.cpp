#include "platform/physics/SteppedDynamicsWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace engine {

bool SteppedDynamicsWorld::canMove(const btCollisionObject& object) {
    return !(object.isStaticObject() && object.getActivationState() == ISLAND_SLEEPING);
}

void SteppedDynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    canMove_.resize(static_cast<size_t>(m_collisionObjects.size()), 1);
    canMove_[static_cast<size_t>(object->getWorldArrayIndex())] = canMove(*object) ? 1 : 0;
}

void SteppedDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // A body goes through removeRigidBody, which keeps the flags.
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
    if (index < 0 || static_cast<size_t>(index) >= canMove_.size()) return;
    canMove_[static_cast<size_t>(index)] = canMove_.back();
    canMove_.pop_back();
}

void SteppedDynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        if (!canMove_[static_cast<size_t>(i)]) continue;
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

} // namespace engine
