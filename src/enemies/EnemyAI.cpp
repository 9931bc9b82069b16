#include "enemies/EnemyAI.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/weapon/Projectile.h"

namespace {
constexpr float arrivalDistance = 1.f;
constexpr float groundProbeLength = 2.f;
constexpr float forwardImpulse = 32.f;
constexpr float upwardImpulse = 8.f;
constexpr float destroyDelay = 0.5f;
constexpr float spentShellGrace = 1.f;
constexpr float chaseReach = 4.f;
} // namespace

void EnemyAI::onCreate() {
    player = world().find("Player");
    agent = getComponent<engine::NavMeshAgent>();
    if (!player)
        engine::Log::warning("EnemyAI on \"" + gameObject().path() +
                             "\": no object named \"Player\" in the scene; it only patrols");
    if (!agent)
        engine::Log::warning("EnemyAI on \"" + gameObject().path() +
                             "\": no NavMeshAgent on its object; it stands and fires only");
}

void EnemyAI::onUpdate() {
    const engine::Vec3 here = transform().position();
    playerInSightRange = engine::Physics::checkSphere(here, sightRange, whatIsPlayer);
    // Nothing in the sight sphere means nothing in a smaller attack sphere around the same centre.
    playerInAttackRange = (playerInSightRange || attackRange > sightRange) &&
                          engine::Physics::checkSphere(here, attackRange, whatIsPlayer);

    // Without a "Player" to run at or face, whatever the spheres see, the soldier keeps patrolling.
    if (!player) {
        Patroling();
        return;
    }
    if (!playerInSightRange && !playerInAttackRange) Patroling();
    if (playerInSightRange && !playerInAttackRange) ChasePlayer();
    if (playerInSightRange && playerInAttackRange) AttackPlayer();
}

void EnemyAI::Patroling() {
    if (!walkPointSet) SearchWalkPoint();
    if (walkPointSet && agent && !agent->setDestination(walkPoint)) walkPointSet = false;
    if (glm::distance(transform().position(), walkPoint) < arrivalDistance) walkPointSet = false;
    // Ground the mesh cannot reach (a point inside a building, say): the agent stops at the nearest
    // place it can stand, and would wait there for ever; a new point is drawn instead.
    if (walkPointSet && agent && standsShortOf()) walkPointSet = false;
}

bool EnemyAI::standsShortOf() const {
    return agent->hasPath() && !agent->pathPending() && agent->remainingDistance() < arrivalDistance &&
           glm::length(agent->velocity()) < arrivalDistance;
}

void EnemyAI::SearchWalkPoint() {
    const float dz = engine::Random::range(-walkPointRange, walkPointRange);
    const float dx = engine::Random::range(-walkPointRange, walkPointRange);
    const engine::Vec3 here = transform().position();
    walkPoint = {here.x + dx, here.y, here.z + dz};
    // A point with no ground just below it (a hole, past an edge) is dropped, and so is ground the
    // navigation mesh does not cover (inside a building), which the soldier could never walk to.
    if (engine::Physics::raycast(walkPoint, -transform().up(), groundProbeLength, whatIsGround) &&
        (!agent || engine::NavMesh::samplePosition(walkPoint, groundProbeLength)))
        walkPointSet = true;
}

void EnemyAI::ChasePlayer() {
    if (!agent) return;
    // The player's object floats above the form in play: the soldier runs to the ground under it. A
    // player the mesh cannot reach (a bee high up, a roof) leaves the soldier on its last course.
    if (const auto ground = engine::NavMesh::samplePosition(player->transform().position(), chaseReach))
        agent->setDestination(*ground);
}

void EnemyAI::AttackPlayer() {
    if (agent) agent->setDestination(transform().position());
    transform().lookAt(player->transform().position());
    if (alreadyAttacked) return;
    launchProjectile();
    alreadyAttacked = true;
    invoke("ResetAttack", timeBetweenAttacks);
}

void EnemyAI::launchProjectile() {
    engine::GameObject& shot = projectile.instantiate();
    shot.transform().setPosition(transform().position());
    shot.transform().setRotation(engine::identityRotation);
    engine::RigidBody* body = shot.getComponent<engine::RigidBody>();
    if (!body) {
        engine::Log::warning("EnemyAI on \"" + gameObject().path() + "\": its projectile " +
                             projectile.describe() + " has no RigidBody and cannot be thrown");
        return;
    }
    body->addForce(transform().forward() * forwardImpulse, engine::ForceMode::Impulse);
    body->addForce(transform().up() * upwardImpulse, engine::ForceMode::Impulse);
    // A shell that carries the weapon package's projectile flies as one from here: it passes through
    // the soldier, bursts where it lands, and is removed once its flight is surely over, so that a
    // long fight does not leave thousands of spent shells in the scene.
    if (auto* flight = shot.getComponent<engine::Projectile>()) {
        flight->owner = gameObject();
        flight->launch(body->velocity(), body->useGravity);
        world().destroy(shot, flight->lifetime + spentShellGrace);
    }
}

void EnemyAI::ResetAttack() {
    alreadyAttacked = false;
}

void EnemyAI::TakeDamage(int damage) {
    health -= static_cast<float>(damage);
    if (health <= 0.f) invoke("DestroyEnemy", destroyDelay);
}

void EnemyAI::DestroyEnemy() {
    world().destroy(gameObject());
}

void EnemyAI::reflect(engine::ClassBuilder<EnemyAI>& c) {
    c.field("agent", &EnemyAI::agent);
    c.field("player", &EnemyAI::player);
    c.field("whatIsGround", &EnemyAI::whatIsGround);
    c.field("whatIsPlayer", &EnemyAI::whatIsPlayer);
    c.field("health", &EnemyAI::health);
    c.field("walkPoint", &EnemyAI::walkPoint);
    c.field("walkPointSet", &EnemyAI::walkPointSet);
    c.field("walkPointRange", &EnemyAI::walkPointRange);
    c.field("timeBetweenAttacks", &EnemyAI::timeBetweenAttacks);
    c.field("alreadyAttacked", &EnemyAI::alreadyAttacked);
    c.field("projectile", &EnemyAI::projectile);
    c.field("sightRange", &EnemyAI::sightRange);
    c.field("attackRange", &EnemyAI::attackRange);
    c.field("playerInSightRange", &EnemyAI::playerInSightRange);
    c.field("playerInAttackRange", &EnemyAI::playerInAttackRange);
    c.method("TakeDamage", &EnemyAI::TakeDamage);
    c.method("ResetAttack", &EnemyAI::ResetAttack);
    c.method("DestroyEnemy", &EnemyAI::DestroyEnemy);
}

ENGINE_REGISTER(EnemyAI)
