/*
 * Switches itself with the visibility of its object; coming back relies on onVisible being
 * delivered while the component is disabled.
 */
#include "enemies/EnemyShootingTarget.h"

#include "platform/core/Log.h"

void EnemyShootingTarget::onStart() {
    engine::Log::message("test");
}

void EnemyShootingTarget::onInvisible() {
    setEnabled(false);
    engine::Log::message("band ho jani chaye image");
}

void EnemyShootingTarget::onVisible() {
    setEnabled(true);
    engine::Log::message("show honi chaye");
}

void EnemyShootingTarget::reflect(engine::ClassBuilder<EnemyShootingTarget>&) {}

ENGINE_REGISTER(EnemyShootingTarget)
