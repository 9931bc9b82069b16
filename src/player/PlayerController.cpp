#include "player/PlayerController.h"

engine::Ref<PlayerController> PlayerController::instance;

engine::Ref<engine::GameObject> PlayerController::ActiveGameObject() const {
    if (player.empty()) return {};
    engine::Ref<engine::GameObject> result = player[0];
    for (const auto& slot : player)
        if (slot && slot->activeSelf()) result = slot;
    return result;
}

void PlayerController::onCreate() { instance = this; }

void PlayerController::reflect(engine::ClassBuilder<PlayerController>& c) {
    c.field("player", &PlayerController::player);
    c.field("raycaster", &PlayerController::raycaster);
    c.field("Person", &PlayerController::Person);
    c.field("car", &PlayerController::car);
    c.field("Helicopter", &PlayerController::Helicopter);
}

ENGINE_REGISTER(PlayerController)
