#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/weapon/Weapon.h"

// What kind of turret an Enemy is (scene values 0, 1, 2; the spellings are the scene's own).
enum class Enemytype { Robot = 0, underwater = 1, air = 2 };

// A turret: while its target is within the look radius it faces it, points its gun at it and keeps
// the gun firing. A robot turret also switches its animation pose on each entry and exit.
class Enemy : public engine::Behaviour {
public:
    Enemytype type = Enemytype::Robot;
    float lookRadius = 10.f;
    engine::Ref<engine::Weapon> EnemyWeapon;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<engine::Animator> anim;
    std::string idle;
    std::string fire;
    bool firebool = false;
    bool idlebool = true;
    bool temp = false;

    void onStart() override;
    void onUpdate() override;

    void enemyfireTrue();
    void enemyfireFalse();

    static void reflect(engine::ClassBuilder<Enemy>& c);

private:
    void engage();
    void standDown();
    void setPose(const std::string& avatar, bool firing);
};
