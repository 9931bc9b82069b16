#pragma once

#include <vector>

#include "platform/core/Reflect.h"

// Hides the in-level controls when a level is lost.
class GameOverPanel : public engine::Behaviour {
public:
    static engine::Ref<GameOverPanel> instance;

    std::vector<engine::Ref<engine::GameObject>> UIs;

    void onStart() override;
    void showGameOverpanel();

    static void reflect(engine::ClassBuilder<GameOverPanel>& c);
};
