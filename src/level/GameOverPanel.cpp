/*
 * Publishes the component through a static reference as it starts, and deactivates each object
 * listed in UIs when showGameOverpanel is called.
 */
#include "level/GameOverPanel.h"

engine::Ref<GameOverPanel> GameOverPanel::instance;

void GameOverPanel::onStart() { instance = this; }

void GameOverPanel::showGameOverpanel() {
    for (const auto& ui : UIs) ui->setActive(false);
}

void GameOverPanel::reflect(engine::ClassBuilder<GameOverPanel>& c) {
    c.field("UIs", &GameOverPanel::UIs);
    c.method("showGameOverpanel", &GameOverPanel::showGameOverpanel);
}

ENGINE_REGISTER(GameOverPanel)
