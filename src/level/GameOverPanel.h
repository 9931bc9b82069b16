#pragma once

#include "platform/core/Reflect.h"
#include "platform/localization/LocalizedText.h"

#include <string>
#include <vector>

// Hides the in-level controls when a level is lost.
class GameOverPanel : public engine::Behaviour {
public:
    static engine::Ref<GameOverPanel> instance;

    std::vector<engine::Ref<engine::GameObject>> UIs;
    // The panel's line that says why the level was lost; none for a panel without one.
    engine::Ref<engine::LocalizedText> reason;

    void onStart() override;
    void showGameOverpanel();
    // Shows the phrase named `phrase` on the reason line.
    void showReason(const std::string& phrase);

    static void reflect(engine::ClassBuilder<GameOverPanel>& c);
};
