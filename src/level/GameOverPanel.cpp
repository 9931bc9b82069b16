/*
 * Switches off the listed controls and sets the reason line, in two separate calls that
 * GameManager::GameOver makes through the instance set at start.
 */
#include "level/GameOverPanel.h"

engine::Ref<GameOverPanel> GameOverPanel::instance;

void GameOverPanel::onStart() {
    instance = this;
}

void GameOverPanel::showGameOverpanel() {
    for (const auto& ui : UIs)
        ui->setActive(false);
}

void GameOverPanel::showReason(const std::string& phrase) {
    // Takes a phrase name such as "loss.time", not finished text.
    if (engine::LocalizedText* line = reason.get()) line->setTranslationName(phrase);
}

void GameOverPanel::reflect(engine::ClassBuilder<GameOverPanel>& c) {
    c.field("UIs", &GameOverPanel::UIs);
    c.field("reason", &GameOverPanel::reason);
    c.method("showGameOverpanel", &GameOverPanel::showGameOverpanel);
    c.method("showReason", &GameOverPanel::showReason);
}

ENGINE_REGISTER(GameOverPanel)
