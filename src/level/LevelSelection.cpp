/*
 * Opens the level buttons up to the unlocked count at start, then takes a press through LoadScene,
 * which stores the choice and starts the loading screen. ShowAd stands apart and just asks for an
 * interstitial.
 */
#include "level/LevelSelection.h"

#include "ads/adds.h"
#include "level/LevelManager.h"
#include "platform/core/Time.h"

namespace {
constexpr int levelSceneIndex = 1;
}

void LevelSelection::onStart() {
    engine::Time::setTimeScale(1.f);
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::Button& button = *buttons[i];
        // The comparison includes the count itself: with LevelsUnlocked() at 2, buttons 0, 1 and 2
        // open and 3 onward stay locked.
        if (static_cast<int>(i) > LevelManager::instance->LevelsUnlocked()) {
            button.interactable = false;
        } else {
            button.interactable = true;
            engine::Image* lock = button.gameObject().child(0).getComponent<engine::Image>();
            if (lock) lock->enabled = false;
        }
    }
}

void LevelSelection::LoadScene(int level) {
    // The level is set first because loadingScreen() reads the stored level at once for its texts
    // and picture.
    LevelManager::instance->setLevel(level);
    loadingScreeen->loadingScreen(levelSceneIndex);
}

void LevelSelection::ShowAd() {
    adds::instance->ShowInterstitial();
}

void LevelSelection::reflect(engine::ClassBuilder<LevelSelection>& c) {
    c.field("buttons", &LevelSelection::buttons);
    c.field("loadingScreeen", &LevelSelection::loadingScreeen);
    c.method("LoadScene", &LevelSelection::LoadScene);
    c.method("ShowAd", &LevelSelection::ShowAd);
}

ENGINE_REGISTER(LevelSelection)
