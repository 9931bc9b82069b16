#pragma once

#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

// What a cut-scene enemy does on its scene's signals: play its clip, fire a one-second burst.
class TimeLineEnemyAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::Weapon> weapon;

    void fireAnim();
    void shoot();

    static void reflect(engine::ClassBuilder<TimeLineEnemyAnimation>& c);

private:
    void DontFire();
};
