#pragma once

#include "platform/core/Reflect.h"

class EnemyContoller;

// Relays the firing clip's events to the gunner it serves (the lower-case class name is the
// scene's own).
class enemyanimation : public engine::Behaviour {
public:
    engine::Ref<EnemyContoller> enemyController;

    void fire();
    void StopFire();

    static void reflect(engine::ClassBuilder<enemyanimation>& c);
};
