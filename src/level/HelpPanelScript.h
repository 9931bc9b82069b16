#pragma once

#include "platform/core/Reflect.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

// The first-time help pages: shown once, with the world stopped behind them. With more than one
// page, `pageCount` says which one shows: the phrase `pagePhrase` and "2 / 3".
class HelpPanelScript : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> Panels;
    engine::Ref<engine::Text> pageCount;
    std::string pagePhrase = "ui.page";

    void onStart() override;
    void setPanels();
    void lateScene();

    static void reflect(engine::ClassBuilder<HelpPanelScript>& c);

private:
    void showPageCount();

    int count = 0;
};
