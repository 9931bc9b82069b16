#include "player/PlayerChecker.h"

#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "player/FormSlots.h"

engine::Ref<PlayerChecker> PlayerChecker::instance;

namespace {
constexpr int beeSlot = 2;
constexpr float holdUpDelay = 2.f;
} // namespace

engine::Ref<engine::GameObject> PlayerChecker::ActiveGameObject() const {
    return FormSlots::formInPlay(player);
}

void PlayerChecker::setArmed(bool armed) {
    // The volume may be several boxes around the play area; they are armed together.
    for (auto* volume : gameObject().getComponents<engine::BoxCollider>())
        volume->setEnabled(armed);
    setEnabled(armed);
}

// Published at creation (still before the first frame): a checker that the scene leaves disarmed is
// disabled and never starts, yet the sequences must find it to arm it.
void PlayerChecker::onCreate() {
    instance = this;
}

void PlayerChecker::onTriggerEntered(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    if (entering.tag() != "Player") return;
    if (player.at(beeSlot)->activeSelf()) {
        engine::Log::message(entering.name());
        startRoutine(TurnOnGravityOfFish(), "TurnOnGravityOfFish");
    } else {
        engine::Log::message("gameover");
        GameManager::instance->loseBecause("loss.sea");
    }
}

engine::Routine PlayerChecker::TurnOnGravityOfFish() {
    co_await engine::waitSeconds(holdUpDelay);
    // Gravity stays off: nothing switches it back on.
    if (auto* body = player.at(beeSlot)->getComponent<engine::RigidBody>()) body->setUseGravity(false);
}

void PlayerChecker::reflect(engine::ClassBuilder<PlayerChecker>& c) {
    c.field("player", &PlayerChecker::player);
    c.method("TurnOnGravityOfFish", &PlayerChecker::TurnOnGravityOfFish);
}

ENGINE_REGISTER(PlayerChecker)
