#pragma once

#include <vector>

#include "platform/core/Reflect.h"

// The first-time help pages: shown once, with the world stopped behind them.
class HelpPanelScript : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Panels;

    void onStart() override;
    void setPanels();
    void lateScene();

    static void reflect(engine::ClassBuilder<HelpPanelScript>& c);

private:
    int count = 0;
};
