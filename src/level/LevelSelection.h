#pragma once

#include <vector>

#include "level/LoadingScreenBarSystem.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"

// The level buttons of the main menu: opens those of unlocked levels and hands the chosen one to
// the loading screen.
class LevelSelection : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Button>> buttons;
    engine::Ref<LoadingScreenBarSystem> loadingScreeen; // the unusual spelling is the established name

    void onStart() override;
    void LoadScene(int level);
    void ShowAd();

    static void reflect(engine::ClassBuilder<LevelSelection>& c);
};
