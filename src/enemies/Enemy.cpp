#include "enemies/Enemy.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

void Enemy::onStart() {
    if (!Target)
        engine::Log::warning("Enemy on \"" + gameObject().path() +
                             "\": no Target set; the turret stays idle");
}

void Enemy::onUpdate() {
    if (!Target) return;
    const float d = glm::distance(Target->transform().position(), transform().position());
    // The edge counts as inside: with a radius of 10, a distance of exactly 10 engages.
    if (d <= lookRadius)
        engage();
    else
        standDown();
}

void Enemy::setPose(const std::string& avatar, bool firing) {
    // A robot out of range is set to its idle pose every frame: the pose set is looked up only when it
    // changes.
    if (anim->avatar != avatar) anim->setAvatar(avatar);
    anim->setBool("Fire", firing);
}

void Enemy::engage() {
    firebool = true;
    if (!temp) {
        if (type == Enemytype::Robot) setPose(fire, true);
        firebool = false;
        temp = true;
    }
    const engine::Vec3 target = Target->transform().position();
    transform().lookAt(target);
    EnemyWeapon->fireRequest = true;
    // The gun is aimed after the body has turned, so the body's turn cannot spoil its aim.
    EnemyWeapon->transform().lookAt(target);
}

void Enemy::standDown() {
    if (type == Enemytype::Robot) {
        temp = false;
        setPose(idle, false);
    }
    EnemyWeapon->fireRequest = false;
}

// While a Target is set, the next onUpdate overwrites this request.
void Enemy::enemyfireTrue() {
    EnemyWeapon->fireRequest = true;
}

void Enemy::enemyfireFalse() {
    EnemyWeapon->fireRequest = false;
}

void Enemy::reflect(engine::ClassBuilder<Enemy>& c) {
    c.field("type", &Enemy::type);
    // A component's "type" key names its class in scene files, so scenes set this one by its enumeration's
    // name.
    c.field("Enemytype", &Enemy::type);
    c.field("lookRadius", &Enemy::lookRadius);
    c.field("EnemyWeapon", &Enemy::EnemyWeapon);
    c.field("Target", &Enemy::Target);
    c.field("anim", &Enemy::anim);
    c.field("idle", &Enemy::idle);
    c.field("fire", &Enemy::fire);
    c.field("firebool", &Enemy::firebool);
    c.field("idlebool", &Enemy::idlebool);
    c.field("temp", &Enemy::temp);
    c.method("enemyfireTrue", &Enemy::enemyfireTrue);
    c.method("enemyfireFalse", &Enemy::enemyfireFalse);
}

ENGINE_REGISTER(Enemy)
