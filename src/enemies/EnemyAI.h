#pragma once

#include "platform/core/Prefab.h"
#include "platform/core/Reflect.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/LayerMask.h"

// A foot soldier on the navigation mesh. Two sphere tests a frame decide what it does: nothing in
// sight, it patrols between random ground points near itself; the player in sight, it runs to the
// object named "Player"; the player in sight and in reach, it stops, faces the player and lobs a
// projectile every timeBetweenAttacks seconds.
class EnemyAI : public engine::Behaviour {
public:
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> player;
    engine::LayerMask whatIsGround;
    engine::LayerMask whatIsPlayer;
    float health = 100.f;
    engine::Vec3 walkPoint{0.f};
    bool walkPointSet = false;
    float walkPointRange = 10.f;
    float timeBetweenAttacks = 2.f;
    bool alreadyAttacked = false;
    engine::Prefab projectile;
    float sightRange = 30.f;
    float attackRange = 15.f;
    bool playerInSightRange = false;
    bool playerInAttackRange = false;

    void onCreate() override;
    void onUpdate() override;

    void TakeDamage(int damage);

    static void reflect(engine::ClassBuilder<EnemyAI>& c);

private:
    void Patroling();
    void SearchWalkPoint();
    void ChasePlayer();
    void AttackPlayer();
    void ResetAttack();
    void DestroyEnemy();
    void launchProjectile();
    bool standsShortOf() const;
};
